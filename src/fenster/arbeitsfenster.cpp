#include "fenster/arbeitsfenster.h"

#include "basis/meldung.h"
#include "basis/tasten.h"
#include "bild/bildspeicher.h"
#include "fenster/bilder.h"
#include "fenster/dialoge.h"
#include "fenster/leinwand.h"
#include "modell/kommentartasten.h"
#include "modell/scrollen.h"
#include "modell/timer.h"
#include "seite/speichern.h"
#include "ton/aufnahme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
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

} // namespace

arbeitsfenster::arbeitsfenster(fotoliste fotos, const QString &konverter, QSize bildschirm)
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
        quellen.push_back({f.datei, f.stand, f.lader, f.pixel});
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

    // Keys act whatever has the focus inside the window.
    qApp->installEventFilter(this);
    bildschirmBreite = bildschirm.width();
}

void arbeitsfenster::probeaufnahme()
{
    aufnahmen.probeaufnahme();
}

void arbeitsfenster::waechterStarten()
{
    if (!timer)
        timer = std::make_unique<Timer>(bildschirmBreite, [this] { return width(); }, [this] { erneuernAnzeigen(); });
}

arbeitsfenster::~arbeitsfenster()
{
    qApp->removeEventFilter(this);
}

void arbeitsfenster::erneuernAnzeigen()
{
    erneuern(s, cv->width());
    speicher->anzeigen(cv->ansicht());
    cv->update();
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
    auto *k = static_cast<QKeyEvent *>(e);
    return e->type() == QEvent::KeyPress ? tasteGedrueckt(k) : tasteLosgelassen(k);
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
            entfernen(s, p.x(), p.y());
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
    // A held key must not keep a worker capturing. A save that runs is finished first: the window
    // goes now, the program once the page is written (programmHalten).
    aufnahmen.alleStoppen();
    schliessenNachSpeichern = speicherer.laeuft();
    QWidget::closeEvent(e);
}

QString arbeitsfenster::zielpfad()
{
    if (!gewaehlterOrdner.isEmpty())
        return QDir(gewaehlterOrdner).filePath(QStringLiteral("feedback.html"));
    // A deleted working folder has no path any more; the message then names the one it had.
    const QString jetzt = QDir::currentPath();
    if (!jetzt.isEmpty())
        arbeitsordner = jetzt;
    return QDir(arbeitsordner).filePath(QStringLiteral("feedback.html"));
}

void arbeitsfenster::speichernAufTaste()
{
    // The page holds the points of this moment; the window stays usable while it is written.
    if (!speicherer.laeuft()) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        programmHalten = std::make_unique<QEventLoopLocker>();
    }
    speicherer.anfordern(s, zielpfad());
}

void arbeitsfenster::gespeichert(const speicherergebnis &e)
{
    if (!e.meldung.isEmpty())
        fehlerMelden(e.meldung);
    if (speicherer.laeuft())
        return; // the save that follows is the one the user sees

    QApplication::restoreOverrideCursor();
    if (schliessenNachSpeichern) {
        schliessenNachSpeichern = false;
        // Not written: the window comes back with its points and the message, instead of the end.
        if (!e.geschrieben) {
            show();
            meldungNachSpeichern(e);
        }
    } else {
        meldungNachSpeichern(e);
    }
    programmHalten.reset(); // the program ends here if the window was closed meanwhile
}

void arbeitsfenster::meldungNachSpeichern(const speicherergebnis &e)
{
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
