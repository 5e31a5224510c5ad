#pragma once

#include "ablauf/arbeitssitzung.h"
#include "modell/spaltenansicht.h"
#include "modell/tastenbefehle.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QSessionManager;

namespace modell {
class breitenwaechter;
}

namespace bild {
class bildspeicher;
}

namespace fenster {

class hinweis;
class leinwand;

// The working window: turns keys, wheel and width changes into calls of its session and of the
// model's scrolling, paints, and shows what the session asks it to show. The rules of saving,
// closing and recovery are the session's (ablauf/arbeitssitzung.h); how the column is shown
// (scroll offset, display sizes) is the window's own view of it.
class arbeitsfenster : public QWidget
{
    Q_OBJECT
public:
    // `beginn` names where the photos came from and the points they bring (a restored session);
    // by default each photo is its own picture file.
    arbeitsfenster(modell::fotoliste fotos, const QString &konverter, QSize bildschirm, erhalt::sitzungsbeginn beginn = {});
    ~arbeitsfenster() override;

    ablauf::arbeitssitzung &ablauf() { return *arbeit; }
    const modell::sitzung &zustand() const { return arbeit->zustand(); }
    // How the column is shown: the window's own, which tests may scroll directly.
    modell::spaltenansicht &ansicht() { return sicht; }
    const modell::spaltenansicht &ansicht() const { return sicht; }
    leinwand &flaeche() { return *cv; }
    bild::bildspeicher &bilder() { return *speicher; }
    // Shows the window once the photos in view have come home sharp, so that its first frame
    // shows them; at once when they have.
    void zeigenWennBereit();
    void erneuernAnzeigen(); // lays the column out at the current width
    void waechterStarten();  // the width watcher, last of the start: after the test recording

    hinweis &hinweisfeld() { return *notiz; }
    QMessageBox *schliessfrage() const { return frage; } // open while the close question waits

    // „Zum Verschicken speichern…“: asks where the page to send goes, beside the session's page
    // by default, and writes it there in the background.
    void versandAnbieten();
    // The ways in and out besides the keys of the column: the dialogs, and the instruction. Their
    // keys are in the key map (modell/tastenbefehle.h), carried out by ausfuehren.
    void bilderHinzufuegenWaehlen();
    void speichernUnterWaehlen();
    void anleitungZeigen();

    // Key handling, reachable for tests; the application-wide filter calls these.
    bool tasteGedrueckt(QKeyEvent *e);
    bool tasteLosgelassen(QKeyEvent *e);

protected:
    bool eventFilter(QObject *ziel, QEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    QPoint zeiger() const;
    // A command of the key map, from its key or the context menu; w and e act at `p`.
    void ausfuehren(modell::befehl b, QPoint p);
    void hinweisZeigen(const QString &text, quint64 punkt);
    void hinweisLegen();
    void sitzungEndet(QSessionManager &m);
    void beschaeftigt(bool ja);
    void titelSetzen();
    void fotosHinzugefuegt(int erstes);

    std::unique_ptr<ablauf::arbeitssitzung> arbeit;
    modell::spaltenansicht sicht;
    std::unique_ptr<bild::bildspeicher> speicher;
    leinwand *cv = nullptr;
    std::unique_ptr<modell::breitenwaechter> breiten;
    int bildschirmBreite = 0;
    QPointer<QMessageBox> frage;
    QPointer<QWidget> anleitung; // the instruction of F1, while it is open
    hinweis *notiz = nullptr;
    std::vector<quint64> hinweisPunkte; // the points the notice is about: it leaves them uncovered
};

} // namespace fenster
