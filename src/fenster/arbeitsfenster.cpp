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
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

arbeitsfenster::arbeitsfenster(fotoliste fotos, const QString &konverter, QSize bildschirm)
    : konverter(konverter)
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

    s.neueAufnahme = [konverter] {
        aufnahme::einstellungen e;
        e.konverter = konverter;
        return aufnahme::neu(e);
    };
    s.abspielen = [this](std::shared_ptr<const klang> ton) { spieler.abspielen(std::move(ton)); };

    // Keys act whatever has the focus inside the window.
    qApp->installEventFilter(this);
    bildschirmBreite = bildschirm.width();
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
    if (speichertGerade)
        return true; // while the page waits for recordings, only releases count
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
    // Nothing is saved on the way out; a held key must not keep a worker capturing.
    aufnahme::alleStoppen();
    QWidget::closeEvent(e);
}

void arbeitsfenster::speichernAufTaste()
{
    speichertGerade = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The window keeps painting, and releases of the comment keys keep counting, while the page
    // waits for recordings still being encoded and while it is written.
    auto warten = [](auto fertig) {
        if (fertig())
            return;
        QEventLoop schleife;
        QTimer takt;
        QObject::connect(&takt, &QTimer::timeout, &schleife, [&] {
            if (fertig())
                schleife.quit();
        });
        takt.start(20);
        schleife.exec();
    };
    warten([this] {
        return std::all_of(s.p.aufnahme.begin(), s.p.aufnahme.end(), [](const auto &a) { return !a || a->fertig(); });
    });

    // The writer works on a snapshot: photos share their bytes, points their workers.
    sitzung stand;
    stand.f = s.f;
    stand.p = s.p;
    const QString ziel = QDir::current().filePath(QStringLiteral("feedback.html"));
    QFuture<speicherergebnis> arbeit = QtConcurrent::run([stand = std::move(stand), ziel, k = konverter] {
        return speichern(stand, ziel, k);
    });
    warten([&arbeit] { return arbeit.isFinished(); });
    const speicherergebnis e = arbeit.result();
    QApplication::restoreOverrideCursor();
    speichertGerade = false;
    if (!e.meldung.isEmpty()) {
        fehlerMelden(e.meldung);
        meldungZeigen(e.geschrieben ? meldungsart::hinweis : meldungsart::warnung, e.meldung, this);
    }
}
