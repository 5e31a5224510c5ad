/*
 * Joins the photo column's canvas, the image store and the work session into the working window,
 * and turns keys, wheel, drops, menu and close requests into calls on the session. The session
 * owns the photos and points; canvas, view and commands read them through its state. An
 * application-wide event filter takes the keys, which become either presses and releases of the
 * left comment keys or commands that the context menu shares. After a scroll or a change of layout
 * the store is told the new view, the canvas redraws and the notice is placed again. Dialogs
 * answer through callbacks, except when the desktop session ends.
 */
#include "fenster/arbeitsfenster.h"

#include "ablauf/seitenname.h"

#include "basis/tasten.h"
#include "bild/bildspeicher.h"
#include "fenster/anleitungsfenster.h"
#include "fenster/bilder.h"
#include "fenster/dateidialoge.h"
#include "fenster/dialoge.h"
#include "fenster/hinweis.h"
#include "fenster/kontextmenue.h"
#include "fenster/leinwand.h"
#include "modell/breitenwaechter.h"
#include "modell/hinweislage.h"
#include "modell/scrollen.h"
#include "modell/startgeometrie.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QKeyEvent>
#include <QSessionManager>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace fenster {

// The order of building matters: the session takes the photos first, then the view is laid out on
// its state, then the store gets one source per photo, and only then can the canvas be made from
// all three. The signals are connected after the widgets they act on exist.
arbeitsfenster::arbeitsfenster(modell::fotoliste fotos, const QString &konverter, QSize bildschirm, erhalt::sitzungsbeginn beginn)
    : arbeit(std::make_unique<ablauf::arbeitssitzung>(std::move(fotos), konverter, std::move(beginn)))
{
    const modell::sitzung &s = arbeit->zustand();
    // The photos are laid out at the width of the window as it starts.
    const modell::startgeometrie g = modell::startgeometrie::ausBildschirm(bildschirm.width(), bildschirm.height());
    sicht.anlegen(s.f, g.breit);
    resize(g.breit, g.hoch);
    move(g.links, g.oben);
    setWindowIcon(QIcon(QPixmap::fromImage(bilder::mikro())));

    std::vector<bild::bildquelle> quellen;
    for (const modell::foto &f : s.f.foto)
        quellen.push_back(bild::bildquelle::von(f));
    speicher = std::make_unique<bild::bildspeicher>(std::move(quellen));
    connect(speicher.get(), &bild::bildspeicher::gelesen, arbeit.get(), &ablauf::arbeitssitzung::pruefsummeGelesen);
    connect(speicher.get(), &bild::bildspeicher::gescheitert, arbeit.get(), [this](int, const QString &text) { arbeit->stoerungZeigen(text); });

    cv = new leinwand(s, sicht, *speicher, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cv);
    setFocusPolicy(Qt::StrongFocus);
    connect(speicher.get(), &bild::bildspeicher::angekommen, cv, qOverload<>(&QWidget::update));
    // A changed device pixel ratio needs the photos in view at another resolution, so the store is
    // asked again before the repaint.
    connect(cv, &leinwand::verhaeltnisGeaendert, this, [this] {
        speicher->anzeigen(cv->ansicht());
        cv->update();
    });

    // The first frame shows the photos in view sharp (zeigenWennBereit); the rest follow in the
    // background once it has been painted.
    cv->resize(g.breit, g.hoch);
    speicher->sofort(cv->ansicht());
    connect(cv, &leinwand::erstesBild, speicher.get(), [this] { speicher->anzeigen(cv->ansicht()); });

    notiz = new hinweis(this);
    connect(arbeit.get(), &ablauf::arbeitssitzung::hinweis, this, &arbeitsfenster::hinweisZeigen);
    connect(arbeit.get(), &ablauf::arbeitssitzung::meldung, this,
            [this](ablauf::meldungsart art, const QString &text) { meldungOeffnen(art, text, this); });
    connect(arbeit.get(), &ablauf::arbeitssitzung::ordnerAnbieten, this, [this](const QString &text) {
        fenster::ordnerAnbieten(text, this, [this](const QString &ordner) { arbeit->ordnerGewaehlt(ordner); });
    });
    connect(arbeit.get(), &ablauf::arbeitssitzung::seiteVergeben, this, [this](const QString &text, const QString &neu) {
        seiteVergebenFragen(text, this, [this, neu](ablauf::vergebenantwort a) { arbeit->seiteVergebenBeantwortet(a, neu); });
    });
    connect(arbeit.get(), &ablauf::arbeitssitzung::neuZeichnen, cv, qOverload<>(&QWidget::update));
    connect(arbeit.get(), &ablauf::arbeitssitzung::titelGeaendert, this, &arbeitsfenster::titelSetzen);
    connect(arbeit.get(), &ablauf::arbeitssitzung::fotosHinzugefuegt, this, &arbeitsfenster::fotosHinzugefuegt);
    titelSetzen();
    setAcceptDrops(true);
    connect(arbeit.get(), &ablauf::arbeitssitzung::beschaeftigt, this, &arbeitsfenster::beschaeftigt);
    connect(arbeit.get(), &ablauf::arbeitssitzung::wiederZeigen, this, &QWidget::show);
    // Direct, because the session manager can be answered only while the signal is being emitted;
    // a queued call would come too late to release or cancel.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &arbeitsfenster::sitzungEndet, Qt::DirectConnection);

    // Keys act whatever has the focus inside the window.
    qApp->installEventFilter(this);
    // Kept for waechterStarten, which may run long after the constructor's argument is gone.
    bildschirmBreite = bildschirm.width();
}

// The filter goes before the members do: eventFilter uses the session, the canvas and the notice,
// which are destroyed after this body has run.
arbeitsfenster::~arbeitsfenster()
{
    qApp->removeEventFilter(this);
}

// Shows at once when the store is ready, otherwise on its next ready signal. The connection is
// single-shot, so a later ready signal cannot bring back a window that was hidden meanwhile.
void arbeitsfenster::zeigenWennBereit()
{
    if (speicher->istBereit())
        show();
    else
        connect(speicher.get(), &bild::bildspeicher::bereit, this, &QWidget::show, Qt::SingleShotConnection);
}

// Calling it again keeps the watcher already there. The width is handed over as a function, so the
// watcher reads the current one whenever it asks.
void arbeitsfenster::waechterStarten()
{
    if (!breiten)
        breiten = std::make_unique<modell::breitenwaechter>(bildschirmBreite, [this] { return width(); }, [this] { erneuernAnzeigen(); });
}

// Qt stacks override cursors, so the calls must come in pairs: after two with true and one with
// false the busy cursor is still shown.
void arbeitsfenster::beschaeftigt(bool ja)
{
    if (ja)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void arbeitsfenster::titelSetzen()
{
    setWindowTitle(arbeit->titel());
    setWindowModified(arbeit->ungespeichert());
}

void arbeitsfenster::fotosHinzugefuegt(int erstes)
{
    const modell::sitzung &s = arbeit->zustand();
    std::vector<bild::bildquelle> neu;
    // The new photos run from the given index to the end of the list: with five photos and a first
    // index of 3, sources are made for 3 and 4. The store must have them before it is asked to
    // show the view below.
    for (std::size_t k = std::size_t(erstes); k < s.f.foto.size(); ++k)
        neu.push_back(bild::bildquelle::von(s.f.foto[k]));
    speicher->hinzufuegen(std::move(neu));
    // At the column's width; the rest of the view stays as it is.
    sicht.anlegen(s.f, sicht.breite);
    speicher->anzeigen(cv->ansicht());
    cv->update();
    hinweisLegen();
}

void arbeitsfenster::bilderHinzufuegenWaehlen()
{
    const modell::sitzung &s = arbeit->zustand();
    // The dialog starts in the folder of the last photo in the list; without photos the folder
    // stays an empty string.
    const QString ordner = s.f.foto.empty() ? QString() : QFileInfo(s.f.foto.back().datei).absolutePath();
    bilderWaehlen(this, ordner, [this](const QStringList &dateien) { arbeit->hinzufuegen(dateien); });
}

void arbeitsfenster::speichernUnterWaehlen()
{
    speicherortWaehlen(this, arbeit->vorgeschlagenerPfad(), [this](const QString &datei) { arbeit->speichernUnter(datei); });
}

void arbeitsfenster::anleitungZeigen()
{
    if (!anleitung) {
        // A window of its own beside the work; its button adds to this window.
        auto *a = new anleitungsfenster(this);
        // A widget with a parent would otherwise be embedded in this window. As a window of its
        // own it is still owned by this one, and its keys pass by eventFilter, which compares
        // window().
        a->setWindowFlag(Qt::Window);
        // Closing deletes the window, so the next call must find the pointer null again to build a
        // new one.
        a->setAttribute(Qt::WA_DeleteOnClose);
        connect(a, &anleitungsfenster::gewaehlt, this, [this](const QStringList &dateien) { arbeit->hinzufuegen(dateien); });
        connect(a, &anleitungsfenster::abgelegt, this, [this](const QList<QUrl> &urls) { arbeit->ablegen(urls); });
        anleitung = a;
    }
    anleitung->show();
    anleitung->raise();
    anleitung->activateWindow();
}

void arbeitsfenster::contextMenuEvent(QContextMenuEvent *e)
{
    // w and e act where the menu was opened, as their keys act where the pointer is.
    const QPoint p = cv->mapFrom(this, e->pos());
    kontextaktionen k;
    k.punktDa = arbeit->punktAn(sicht, p.x(), p.y());
    // The position is captured by value: by the time an entry is chosen, the pointer has moved
    // onto the menu.
    k.tun = [this, p](modell::befehl b) { ausfuehren(b, p); };
    kontextmenueOeffnen(this, e->globalPos(), std::move(k));
    e->accept();
}

void arbeitsfenster::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void arbeitsfenster::dropEvent(QDropEvent *e)
{
    arbeit->ablegen(e->mimeData()->urls());
    e->acceptProposedAction();
}

void arbeitsfenster::hinweisZeigen(const QString &text, quint64 punkt)
{
    hinweisPunkte = {punkt};
    // Shown before it is placed, since hinweisLegen does nothing for a notice that is not visible
    // and needs its height.
    notiz->zeigen(text);
    hinweisLegen();
}

void arbeitsfenster::hinweisLegen()
{
    if (!notiz->isVisible())
        return;
    // The point the notice is about, and the one being recorded (else the last in the list).
    const modell::sitzung &s = arbeit->zustand();
    std::vector<int> frei;
    for (quint64 k : hinweisPunkte)
        frei.push_back(s.p.nummerVon(k));
    // Without a running recording this is the last index: four points give 3, an empty list gives
    // -1.
    frei.push_back(s.p.laufend() ? s.p.nummerVon(s.p.laufend()->kennung) : s.p.anzahl() - 1);
    notiz->legen(modell::hinweislage(sicht, s.p, frei, cv->height(), notiz->height(), hinweis::rand) == modell::hinweisrand::oben);
}

void arbeitsfenster::erneuernAnzeigen()
{
    // The view is recomputed for the canvas's present width first; the store, the repaint and the
    // notice's place all depend on the result.
    modell::erneuern(sicht, arbeit->zustand().f, cv->width());
    speicher->anzeigen(cv->ansicht());
    cv->update();
    hinweisLegen();
}

QPoint arbeitsfenster::zeiger() const
{
    return cv->mapFromGlobal(QCursor::pos());
}

// Installed on the application, it sees the events of every object, so it lets pass whatever is no
// key event or belongs to no widget of this window; dialogs with a window of their own keep their
// keys. Returning true consumes the event before the focused widget gets it.
bool arbeitsfenster::eventFilter(QObject *ziel, QEvent *e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return false;
    auto *w = qobject_cast<QWidget *>(ziel);
    if (!w || w->window() != this)
        return false;
    arbeit->tasteKam();
    auto *k = static_cast<QKeyEvent *>(e);
    const bool behandelt = e->type() == QEvent::KeyPress ? tasteGedrueckt(k) : tasteLosgelassen(k);
    hinweisLegen(); // a point placed or the column scrolled: the notice keeps clear of them
    return behandelt;
}

void arbeitsfenster::versandAnbieten()
{
    speicherortWaehlen(
        this, arbeit->versandvorschlag(),
        [this](const QString &ziel) { arbeit->zumVerschickenSpeichern(ablauf::mitSeitenendung(ziel)); },
        QStringLiteral("Zum Verschicken speichern"));
}

// The left comment keys are tested first and by native codes, because Qt::Key does not tell left
// modifiers from right ones. They are consumed even when no point was placed; everything else goes
// through the table of key effects, whose result decides whether the event is consumed.
bool arbeitsfenster::tasteGedrueckt(QKeyEvent *e)
{
    const QPoint p = zeiger();
    const basis::linkeTaste links = basis::linkeTasteErkennen(QGuiApplication::platformName(), e->nativeScanCode(), e->nativeVirtualKey());
    if (links != basis::linkeTaste::keine) {
        // A true result means that a recording is running, which the access to laufend() relies
        // on; its point becomes the highlighted one.
        if (arbeit->druecken(links, sicht, p.x(), p.y()))
            sicht.hell = arbeit->zustand().p.laufend()->kennung;
        cv->update();
        return true;
    }
    const modell::tastenwirkung w = modell::tastenwirkungVon(Qt::Key(e->key()), e->modifiers());
    // A shortcut begins with its modifier, which on its own counts as a comment key. The session
    // hears that it was a shortcut before the command runs, so that the command no longer meets a
    // point placed by that press.
    if (w.strgKuerzel)
        arbeit->kuerzel(basis::linkeTaste::strg);
    if (w.umschaltKuerzel)
        arbeit->kuerzel(basis::linkeTaste::shift);
    if (w.was)
        ausfuehren(*w.was, p);
    else if (w.behandelt)
        cv->update(); // a shortcut's comment key placed no point after all
    return w.behandelt;
}

// Shared by keys and context menu. The position is in canvas coordinates and matters only for
// playing and removing; scroll commands also tell the store which photos are now in view.
void arbeitsfenster::ausfuehren(modell::befehl b, QPoint p)
{
    const modell::fotoliste &f = arbeit->zustand().f;
    switch (b) {
    case modell::befehl::wiedergeben:
        arbeit->wiedergeben(sicht, p.x(), p.y());
        break;
    case modell::befehl::entfernen:
        arbeit->entfernen(sicht, p.x(), p.y());
        break;
    case modell::befehl::anhalten:
        arbeit->wiedergabeAnhalten();
        break;
    case modell::befehl::rueckgaengig:
        arbeit->rueckgaengig();
        break;
    case modell::befehl::wiederholen:
        arbeit->wiederholen();
        break;
    case modell::befehl::hinzufuegen:
        bilderHinzufuegenWaehlen();
        break;
    case modell::befehl::speichern:
        arbeit->speichern();
        break;
    case modell::befehl::speichernUnter:
        speichernUnterWaehlen();
        break;
    case modell::befehl::verschicken:
        versandAnbieten();
        break;
    case modell::befehl::anleitung:
        anleitungZeigen();
        break;
    case modell::befehl::schliessen:
        close();
        // Leaves without the repaint below, so nothing here touches the canvas after close().
        return;
    case modell::befehl::hinunter:
        modell::hinunter(sicht, f, height(), cv->width());
        speicher->anzeigen(cv->ansicht());
        break;
    case modell::befehl::hinauf:
        modell::hinauf(sicht, f, height(), cv->width());
        speicher->anzeigen(cv->ansicht());
        break;
    case modell::befehl::sprung:
        modell::sprung(sicht, f, height(), cv->width());
        speicher->anzeigen(cv->ansicht());
        break;
    }
    cv->update();
}

bool arbeitsfenster::tasteLosgelassen(QKeyEvent *e)
{
    // Some platforms send releases while a key is held; they must not end a recording.
    if (e->isAutoRepeat())
        return true;
    const basis::linkeTaste links = basis::linkeTasteErkennen(QGuiApplication::platformName(), e->nativeScanCode(), e->nativeVirtualKey());
    if (links == basis::linkeTaste::keine)
        return false;
    // Recognised by the same native codes as the press, so a release ends what the same key began.
    arbeit->loslassen(links);
    cv->update();
    return true;
}

void arbeitsfenster::wheelEvent(QWheelEvent *e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        // Strg and the wheel: a shortcut's press, not a comment; it has no job here.
        arbeit->kuerzel(basis::linkeTaste::strg);
        cv->update();
        e->accept();
        return;
    }
    // Store, canvas and notice are bothered only when the wheel had an effect; the event is
    // accepted either way and goes to no parent.
    if (modell::mausrad(sicht, arbeit->zustand().f, e->angleDelta().y(), modell::radknopf::keiner, height(), cv->width())) {
        speicher->anzeigen(cv->ansicht());
        cv->update();
        hinweisLegen();
    }
    e->accept();
}

void arbeitsfenster::changeEvent(QEvent *e)
{
    // A key released while another window has the keyboard never reaches us.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow())
        arbeit->tastaturVerloren();
    QWidget::changeEvent(e);
}

// Closing has three outcomes: an open question is brought to the front instead of asking twice, a
// needed question refuses this close and may start another from its answer, and otherwise the base
// class decides.
void arbeitsfenster::closeEvent(QCloseEvent *e)
{
    if (frage) {
        e->ignore();
        frage->raise();
        frage->activateWindow();
        return;
    }
    if (arbeit->schliessen() == ablauf::schliessweg::fragen) {
        e->ignore();
        frage = schliessenFragen(this, [this](ablauf::schliessantwort a) {
            // Cleared before close(), which enters closeEvent again and would otherwise take the
            // answered question for an open one and refuse.
            frage.clear();
            if (arbeit->schliessfrageBeantwortet(a))
                close();
        });
        return;
    }
    QWidget::closeEvent(e);
}

// The session first learns whether the manager permits a dialog at all. If it wants an answer,
// release() lets the logout go on and cancel() stops it.
void arbeitsfenster::sitzungEndet(QSessionManager &m)
{
    if (arbeit->sitzungEndet(m.allowsInteraction()) == ablauf::sitzungsendeweg::weiter)
        return;
    // The manager waits for the answer before the session goes on ending: here alone the window
    // asks and waits.
    if (arbeit->sitzungsendeBeantwortet(schliessenFragenUndWarten(this)))
        m.release();
    else
        m.cancel();
}

} // namespace fenster
