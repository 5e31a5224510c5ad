// Fifty 24 MP photos: the cost of one scroll step against one full resample, and how quickly a
// change of width is sharp again without stalling the window.
#include "benchfotos.h"
#include "bild/fotoladen.h"

#include "bild/bildspeicher.h"
#include "fenster/arbeitsfenster.h"
#include "fenster/leinwand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

bool sichtbareScharf(arbeitsfenster &w)
{
    const std::vector<int> sichtbar = w.flaeche().sichtbareFotos();
    return std::all_of(sichtbar.begin(), sichtbar.end(), [&](int k) { return w.bilder().scharf(k); });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList pfade = benchFotos(50);

    arbeitsfenster w(fotolisteLaden(pfade, nullptr), QString(), QSize(1920, 1080));
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    QElapsedTimer uhr;
    uhr.start();
    while (!w.bilder().alleScharf())
        QTest::qWait(20);
    std::printf("photos: 50 x 24 MP; all sharp after start in %.0f ms\n", uhr.nsecsElapsed() / 1e6);

    // One scroll step: the key handler and the paint it asks for.
    std::vector<double> schritte;
    for (int i = 0; i < 30; ++i) {
        QKeyEvent runter(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        uhr.restart();
        w.tasteGedrueckt(&runter);
        w.flaeche().repaint();
        schritte.push_back(uhr.nsecsElapsed() / 1e6);
        while (!sichtbareScharf(w)) // a step that reveals a photo: let it arrive before the next
            QTest::qWait(5);
    }
    std::sort(schritte.begin(), schritte.end());
    const double schritt = schritte[schritte.size() / 2];

    QFile datei(pfade.first());
    datei.open(QIODevice::ReadOnly);
    const QByteArray bytes = datei.readAll();
    uhr.restart();
    vollAufloesenUndSkalieren(bytes, 1344);
    const double resample = uhr.nsecsElapsed() / 1e6;
    std::printf("scroll step (median of 30, handler + paint): %.2f ms\n", schritt);
    std::printf("one full decode + Lanczos3 resample: %.0f ms\n", resample);
    std::printf("ratio: %.4f (target < 0.02)\n", schritt / resample);

    // A change of width: watch the GUI thread's longest gap while the column is laid out again.
    double laengsteLuecke = 0;
    QElapsedTimer takt;
    QTimer waechter;
    waechter.setInterval(2);
    QObject::connect(&waechter, &QTimer::timeout, [&] {
        laengsteLuecke = std::max(laengsteLuecke, takt.nsecsElapsed() / 1e6);
        takt.restart();
    });
    waechter.start();
    QTest::qWait(50);
    laengsteLuecke = 0;
    takt.restart();
    uhr.restart();
    w.resize(1000, w.height());
    QElapsedTimer sofort;
    sofort.start();
    w.erneuernAnzeigen();
    w.flaeche().repaint();
    const double relayout = sofort.nsecsElapsed() / 1e6;
    while (!sichtbareScharf(w))
        QTest::qWait(1);
    const double sichtbar = uhr.nsecsElapsed() / 1e6;
    while (!w.bilder().alleScharf())
        QTest::qWait(5);
    const double alle = uhr.nsecsElapsed() / 1e6;
    waechter.stop();
    std::printf("width 1344 -> 1000: photos in view sharp after %.0f ms (target < 400), all after %.0f ms\n", sichtbar, alle);
    std::printf("re-layout and first paint at the new width: %.1f ms\n", relayout);
    std::printf("longest stall of the GUI thread during the re-layout: %.1f ms (target < 50)\n", laengsteLuecke);
    std::printf("peak RSS: %.0f MB\n", spitzenRssMb());
    return 0;
}
