#pragma once

#include "modell/sitzung.h"
#include "seite/sitzungsjournal.h"
#include "seite/speicherlauf.h"
#include "ton/abspieler.h"
#include "ton/aufnahmestelle.h"

#include <QEventLoopLocker>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class bildspeicher;
class hinweis;
class leinwand;
class QSessionManager;
class Timer;

// The working window: forwards keys, wheel and width changes to the handlers and repaints.
class arbeitsfenster : public QWidget
{
    Q_OBJECT
public:
    // `beginn` names where the photos came from and the points they bring (a restored session);
    // by default each photo is its own picture file. The session's recovery journal lives in the
    // user's data folder.
    arbeitsfenster(fotoliste fotos, const QString &konverter, QSize bildschirm, sitzungsbeginn beginn = {});
    ~arbeitsfenster() override;

    sitzung &zustand() { return s; }
    leinwand &flaeche() { return *cv; }
    bildspeicher &bilder() { return *speicher; }
    speicherlauf &speicherung() { return speicherer; }
    void erneuernAnzeigen(); // lays the column out at the current width
    void probeaufnahme();    // the test recording of the start, on a thread of the window's workers
    void waechterStarten();  // the width watcher, last of the start: after the test recording

    // The points differ from the last page written (or, without one, from the start).
    bool ungespeichert() const;
    hinweis &hinweisfeld() { return *notiz; }
    QMessageBox *schliessfrage() const { return frage; } // open while the close question waits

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
    void aufnahmeGemeldet(const std::shared_ptr<aufnahme> &a, aufnahme::stufe st);
    void hinweisZeigen(const QString &text, quint64 punkt);
    void hinweisLegen();
    void schliessenFragen();
    void sitzungEndet(QSessionManager &m);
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
    std::unique_ptr<sitzungsjournal> journal;
    quint64 gespeicherterStand = 0; // s.p.stand of the last page written, or of the start
    quint64 angeforderterStand = 0; // of the last save asked for
    bool verworfen = false;         // the user discarded the work: closing asks no more
    // The desktop session ends and its manager allows no question: the window closes without one,
    // the journal keeping the work. A key afterwards means the session went on after all.
    bool sitzungsendeOhneFrage = false;
    QPointer<QMessageBox> frage;
    hinweis *notiz = nullptr;
    std::vector<quint64> hinweisPunkte; // the points the notice is about: it leaves them uncovered
    // Owns every recording thread of the window; destroyed first, it stops and joins them.
    aufnahmestelle aufnahmen;
};
