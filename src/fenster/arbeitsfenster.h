#pragma once

#include "modell/sitzung.h"
#include "seite/speicherlauf.h"
#include "ton/abspieler.h"
#include "ton/aufnahmestelle.h"

#include <QEventLoopLocker>
#include <QStringList>
#include <QWidget>

#include <memory>

class bildspeicher;
class leinwand;
class Timer;

// The working window: forwards keys, wheel and width changes to the handlers and repaints.
class arbeitsfenster : public QWidget
{
    Q_OBJECT
public:
    arbeitsfenster(fotoliste fotos, const QString &konverter, QSize bildschirm);
    ~arbeitsfenster() override;

    sitzung &zustand() { return s; }
    leinwand &flaeche() { return *cv; }
    bildspeicher &bilder() { return *speicher; }
    speicherlauf &speicherung() { return speicherer; }
    void erneuernAnzeigen(); // lays the column out at the current width
    void probeaufnahme();    // the test recording of the start, on a thread of the window's workers
    void waechterStarten();  // the width watcher, last of the start: after the test recording

    // Key handling, reachable for tests; the application-wide filter calls these.
    bool tasteGedrueckt(QKeyEvent *e);
    bool tasteLosgelassen(QKeyEvent *e);

protected:
    bool eventFilter(QObject *ziel, QEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    QPoint zeiger() const;
    void speichernAufTaste();
    void gespeichert(const speicherergebnis &e);
    void meldungNachSpeichern(const speicherergebnis &e);
    QString zielpfad();

    sitzung s;
    QString konverter;
    std::unique_ptr<bildspeicher> speicher;
    leinwand *cv = nullptr;
    std::unique_ptr<Timer> timer;
    int bildschirmBreite = 0;
    abspieler spieler;
    speicherlauf speicherer;
    QString arbeitsordner;     // the working folder as last seen: it may be deleted meanwhile
    QString gewaehlterOrdner;  // where the user chose to save instead; empty: the working folder
    std::unique_ptr<QEventLoopLocker> programmHalten; // while a save runs, closing does not end the program
    bool schliessenNachSpeichern = false; // closed during a save: the program ends once it is written
    // Owns every recording thread of the window; destroyed first, it stops and joins them.
    aufnahmestelle aufnahmen;
};
