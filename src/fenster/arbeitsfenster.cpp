#include "fenster/arbeitsfenster.h"

#include "basis/meldung.h"
#include "basis/plattform.h"
#include "basis/tasten.h"
#include "bild/bildspeicher.h"
#include "fenster/bilder.h"
#include "fenster/dialoge.h"
#include "fenster/hinweis.h"
#include "fenster/leinwand.h"
#include "modell/hinweislage.h"
#include "modell/kommentartasten.h"
#include "modell/scrollen.h"
#include "modell/timer.h"
#include "seite/speichern.h"
#include "ton/aufnahme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSessionManager>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

aufnahme::einstellungen mitKonverter(const QString &konverter)
{
    aufnahme::einstellungen e;
    e.konverter = konverter;
    return e;
}

const QString stummText = QStringLiteral("Die Aufnahme ist stumm – ist das Mikrofon eingeschaltet?");
const QString keinMikrofonText = QStringLiteral("Kein Mikrofon gefunden – Aufnahmen sind nicht möglich.");

} // namespace

arbeitsfenster::arbeitsfenster(fotoliste fotos, const QString &konverter, QSize bildschirm, sitzungsbeginn beginn)
    : konverter(konverter), speicherer(konverter), arbeitsordner(QDir::currentPath()),
      aufnahmen(mitKonverter(konverter))
{
    s.g = startgeometrie::ausBildschirm(bildschirm.width(), bildschirm.height());
    resize(s.g.breit, s.g.hoch);
    move(s.g.links, s.g.oben);
    setWindowTitle(QStringLiteral("Klangmal"));
    setWindowIcon(QIcon(QPixmap::fromImage(bilder::mikro())));

    s.f = std::move(fotos);
    std::vector<bildquelle> quellen;
    for (foto &f : s.f.foto) {
        f.anzeigen(s.g.breit);
        quellen.push_back(bildquelle::von(f));
    }
    speicher = std::make_unique<bildspeicher>(std::move(quellen));
    // The page checks each photo's file against the checksum read after opening.
    connect(speicher.get(), &bildspeicher::gelesen, this, [this](int k, quint64 summe) { s.f.foto[size_t(k)].pruefsumme = summe; });

    cv = new leinwand(s, *speicher, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cv);
    setFocusPolicy(Qt::StrongFocus);
    connect(speicher.get(), &bildspeicher::angekommen, cv, qOverload<>(&QWidget::update));
    connect(cv, &leinwand::verhaeltnisGeaendert, this, [this] {
        speicher->anzeigen(cv->ansicht());
        cv->update();
    });

    // The first frame shows the photos in view sharp; the rest follow in the background once it
    // has been painted.
    cv->resize(s.g.breit, s.g.hoch);
    speicher->sofort(cv->ansicht());
    connect(cv, &leinwand::erstesBild, speicher.get(), [this] { speicher->anzeigen(cv->ansicht()); });

    s.neueAufnahme = [this] { return aufnahmen.neu(); };
    s.abspielen = [this](std::shared_ptr<const klang> ton) { spieler.abspielen(std::move(ton)); };

    connect(&speicherer, &speicherlauf::fertig, this, &arbeitsfenster::gespeichert);

    notiz = new hinweis(this);

    // What the workers report comes back to this thread: a silent recording is told, a finished
    // one goes into the recovery journal.
    aufnahmen.beobachten([this](const std::shared_ptr<aufnahme> &a, aufnahme::stufe st) {
        QMetaObject::invokeMethod(this, [this, a, st] { aufnahmeGemeldet(a, st); }, Qt::QueuedConnection);
    });
    journal = std::make_unique<sitzungsjournal>(journalordner());
    journal->schreiber().beimScheitern([this](const QString &text) {
        QMetaObject::invokeMethod(this, [this, text] { meldungOeffnen(meldungsart::warnung, text, this); }, Qt::QueuedConnection);
    });
    const bool nieGespeichert = beginn.ungespeichert;
    // A page's recordings are decoded at their first w: a page of long comments is held as MP3 only.
    journal->beginnen(
        s, std::move(beginn), [this](const journalpunkt &p) { return aufnahmen.wiederhergestellt(p.mp3, p.pcm); },
        [this](const journalpunkt &p) {
            return p.mp3.isEmpty() ? aufnahmen.wiederhergestellt(p.mp3, p.pcm) : aufnahmen.seitenaufnahme(p.mp3);
        });
    gespeicherterStand = nieGespeichert ? ~quint64(0) : s.p.stand;
    angeforderterStand = gespeicherterStand;
    connect(qApp, &QGuiApplication::commitDataRequest, this, &arbeitsfenster::sitzungEndet, Qt::DirectConnection);

    // Keys act whatever has the focus inside the window.
    qApp->installEventFilter(this);
    bildschirmBreite = bildschirm.width();
}

void arbeitsfenster::probeaufnahme()
{
    aufnahmen.probeaufnahme(std::chrono::seconds(2), [this](const QString &grund) {
        if (!grund.isEmpty())
            QMetaObject::invokeMethod(this, [this] { hinweisZeigen(keinMikrofonText, ~quint64(0)); }, Qt::QueuedConnection);
    });
}

void arbeitsfenster::waechterStarten()
{
    if (!timer)
        timer = std::make_unique<Timer>(bildschirmBreite, [this] { return width(); }, [this] { erneuernAnzeigen(); });
}

arbeitsfenster::~arbeitsfenster()
{
    qApp->removeEventFilter(this);
    journal->schreiber().beimScheitern({});
    aufnahmen.beobachten({});
    if (!verworfen && s.p.stand != gespeicherterStand) {
        // Ended without a save or a discard (a signal, the desktop session's end): the journal
        // keeps the work, with every recording that has a sound by now.
        aufnahmen.beenden();
        journal->nachtragen(s);
    } else {
        journal->verwerfen();
    }
}

bool arbeitsfenster::ungespeichert() const
{
    // A save that runs holds the points of the moment it was asked for.
    return s.p.stand != (speicherer.laeuft() ? angeforderterStand : gespeicherterStand);
}

void arbeitsfenster::aufnahmeGemeldet(const std::shared_ptr<aufnahme> &a, aufnahme::stufe st)
{
    const int i = [&] {
        for (int n = 0; n < s.p.anzahl(); ++n)
            if (s.p.aufnahme[std::size_t(n)] == a)
                return n;
        return -1;
    }();
    if (i < 0)
        return; // removed meanwhile
    const quint64 k = s.p.kennung[std::size_t(i)];
    if (st == aufnahme::stufe::normalisiert) {
        if (a->stumm())
            hinweisZeigen(stummText, k);
        klangDa(s, a); // a page's recording that w asked for
        return;
    }
    if (a->aufnahmeFehlgeschlagen() && !a->wiederhergestellt())
        hinweisZeigen(keinMikrofonText, k);
    journal->aufnahmeFertig(s, a.get());
}

void arbeitsfenster::hinweisZeigen(const QString &text, quint64 punkt)
{
    hinweisPunkte = {punkt};
    notiz->zeigen(text);
    hinweisLegen();
}

void arbeitsfenster::hinweisLegen()
{
    if (!notiz->isVisible())
        return;
    // The point the notice is about, and the one placed last.
    std::vector<int> frei;
    for (quint64 k : hinweisPunkte)
        frei.push_back(s.p.nummerVon(k));
    frei.push_back(s.p.anzahl() - 1);
    notiz->legen(hinweislage(s, frei, cv->height(), notiz->height(), hinweis::rand) == hinweisrand::oben);
}

void arbeitsfenster::erneuernAnzeigen()
{
    erneuern(s, cv->width());
    speicher->anzeigen(cv->ansicht());
    cv->update();
    hinweisLegen();
}

QPoint arbeitsfenster::zeiger() const
{
    return cv->mapFromGlobal(QCursor::pos());
}

bool arbeitsfenster::eventFilter(QObject *ziel, QEvent *e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return false;
    auto *w = qobject_cast<QWidget *>(ziel);
    if (!w || w->window() != this)
        return false;
    sitzungsendeOhneFrage = false;
    auto *k = static_cast<QKeyEvent *>(e);
    const bool behandelt = e->type() == QEvent::KeyPress ? tasteGedrueckt(k) : tasteLosgelassen(k);
    hinweisLegen(); // a point placed or the column scrolled: the notice keeps clear of them
    return behandelt;
}

bool arbeitsfenster::tasteGedrueckt(QKeyEvent *e)
{
    const QPoint p = zeiger();
    const int H = height();
    switch (linkeTasteErkennen(QGuiApplication::platformName(), e->nativeScanCode(), e->nativeVirtualKey())) {
    case linkeTaste::strg:
        druecken_strg(s, p.x(), p.y());
        cv->update();
        return true;
    case linkeTaste::shift:
        druecken_shift(s, p.x(), p.y());
        cv->update();
        return true;
    case linkeTaste::keine:
        break;
    }
    // The letters are the lower-case keys: with Shift held they are other keys.
    const bool klein = !(e->modifiers() & Qt::ShiftModifier);
    switch (e->key()) {
    case Qt::Key_W:
        if (klein)
            wiedergabe(s, p.x(), p.y());
        return true;
    case Qt::Key_E:
        if (klein) {
            if (const std::optional<quint64> k = entfernen(s, p.x(), p.y()))
                journal->entfernt(*k);
            cv->update();
        }
        return true;
    case Qt::Key_S:
        if (klein)
            speichernAufTaste();
        return true;
    case Qt::Key_Down:
        hinunter(s, H, cv->width());
        break;
    case Qt::Key_Up:
        hinauf(s, H, cv->width());
        break;
    case Qt::Key_Space:
        sprung(s, H, cv->width());
        break;
    default:
        return false;
    }
    speicher->anzeigen(cv->ansicht());
    cv->update();
    return true;
}

bool arbeitsfenster::tasteLosgelassen(QKeyEvent *e)
{
    // Some platforms send releases while a key is held; they must not end a recording.
    if (e->isAutoRepeat())
        return true;
    switch (linkeTasteErkennen(QGuiApplication::platformName(), e->nativeScanCode(), e->nativeVirtualKey())) {
    case linkeTaste::strg:
        loslassen_strg(s);
        break;
    case linkeTaste::shift:
        loslassen_shift(s);
        break;
    case linkeTaste::keine:
        return false;
    }
    cv->update();
    return true;
}

void arbeitsfenster::wheelEvent(QWheelEvent *e)
{
    if (mausrad(s, e->angleDelta().y(), radknopf::keiner, height(), cv->width())) {
        speicher->anzeigen(cv->ansicht());
        cv->update();
        hinweisLegen();
    }
    e->accept();
}

void arbeitsfenster::changeEvent(QEvent *e)
{
    // A key released while another window has the keyboard never reaches us.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && s.p.hell) {
        aufnahmeBeenden(s);
        cv->update();
    }
    QWidget::changeEvent(e);
}

void arbeitsfenster::closeEvent(QCloseEvent *e)
{
    if (frage) {
        e->ignore();
        frage->raise();
        frage->activateWindow();
        return;
    }
    // A held key is released first; its recording counts like any other.
    if (s.p.hell) {
        aufnahmeBeenden(s);
        cv->update();
    }
    if (!verworfen && ungespeichert() && !sitzungsendeOhneFrage) {
        e->ignore();
        schliessenFragen();
        return;
    }
    // A held key must not keep a worker capturing. A save that runs is finished first: the window
    // goes now, the program once the page is written (programmHalten).
    aufnahmen.alleStoppen();
    schliessenNachSpeichern = speicherer.laeuft();
    if (!schliessenNachSpeichern && (verworfen || !ungespeichert()))
        journal->verwerfen(); // saved or discarded: nothing to restore
    QWidget::closeEvent(e);
}

void arbeitsfenster::schliessenFragen()
{
    frage = ::schliessenFragen(this, [this](schliessantwort a) {
        frage.clear();
        switch (a) {
        case schliessantwort::speichern:
            // The save holds every point now: closing asks no more, and the program ends once the
            // page is written. A failed save brings the window back with its message.
            speichernAufTaste();
            close();
            break;
        case schliessantwort::verwerfen:
            verworfen = true;
            close();
            break;
        case schliessantwort::abbrechen:
            break;
        }
    });
}

void arbeitsfenster::sitzungEndet(QSessionManager &m)
{
    if (s.p.hell) {
        aufnahmeBeenden(s);
        cv->update();
    }
    if (verworfen || !ungespeichert())
        return;
    // Where the session manager allows no question, the recovery journal keeps the work, and the
    // window closes without asking when the session ends it.
    if (!m.allowsInteraction()) {
        sitzungsendeOhneFrage = true;
        return;
    }
    // The manager waits for the answer before the session goes on ending: here alone the window
    // asks and waits, and a save is waited for. The interaction is given back only once the
    // session may end: a cancel after that would no longer stop the logout.
    const schliessantwort a = schliessenFragenUndWarten(this);
    switch (a) {
    case schliessantwort::speichern:
        speichernAufTaste();
        speicherer.abwarten();
        if (ungespeichert())
            m.cancel(); // not written: the session stays, with the message and the comments
        else
            m.release();
        break;
    case schliessantwort::verwerfen:
        verworfen = true;
        journal->verwerfen();
        m.release();
        break;
    case schliessantwort::abbrechen:
        m.cancel();
        break;
    }
}

QString arbeitsfenster::zielpfad()
{
    if (!gewaehlterOrdner.isEmpty())
        return QDir(gewaehlterOrdner).filePath(QStringLiteral("feedback.html"));
    // A deleted working folder has no path any more; the message then names the one it had.
    const QString jetzt = QDir::currentPath();
    if (!jetzt.isEmpty())
        arbeitsordner = jetzt;
    const QString ordner = plattform::seitenordner(arbeitsordner, s.f.foto.empty() ? QString() : s.f.foto.front().datei);
    return QDir(ordner).filePath(QStringLiteral("feedback.html"));
}

void arbeitsfenster::speichernAufTaste()
{
    // The page holds the points of this moment; the window stays usable while it is written.
    if (!speicherer.laeuft()) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        programmHalten = std::make_unique<QEventLoopLocker>();
    }
    angeforderterStand = s.p.stand;
    speicherer.anfordern(s, zielpfad());
}

void arbeitsfenster::gespeichert(const speicherergebnis &e)
{
    if (!e.meldung.isEmpty())
        fehlerMelden(e.meldung);
    if (e.geschrieben) {
        gespeicherterStand = e.stand;
        journal->gespeichert(s, e);
    }
    if (speicherer.laeuft())
        return; // the save that follows is the one the user sees

    QApplication::restoreOverrideCursor();
    if (schliessenNachSpeichern) {
        schliessenNachSpeichern = false;
        // Not written: the window comes back with its points and the message, instead of the end.
        if (!e.geschrieben) {
            show();
            meldungNachSpeichern(e);
        } else if (!ungespeichert()) {
            journal->verwerfen();
        }
    } else {
        meldungNachSpeichern(e);
    }
    programmHalten.reset(); // the program ends here if the window was closed meanwhile
}

void arbeitsfenster::meldungNachSpeichern(const speicherergebnis &e)
{
    // A page outside the working folder is named, so that the user finds it.
    if (e.geschrieben && QFileInfo(e.zielpfad).absolutePath() != QDir(arbeitsordner).absolutePath())
        hinweisZeigen(QStringLiteral("„%1“ ist gespeichert in „%2“.")
                          .arg(QFileInfo(e.zielpfad).fileName(), QDir::toNativeSeparators(QFileInfo(e.zielpfad).absolutePath())),
                      ~quint64(0));
    if (e.meldung.isEmpty())
        return;
    if (!e.geschrieben && e.anderenOrdnerAnbieten)
        ordnerAnbieten(e.meldung, this, [this](const QString &ordner) {
            gewaehlterOrdner = ordner;
            speichernAufTaste();
        });
    else
        meldungOeffnen(e.geschrieben ? meldungsart::hinweis : meldungsart::warnung, e.meldung, this);
}
