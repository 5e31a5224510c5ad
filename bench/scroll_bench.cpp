// Fifty 24 MP photos: the cost of one scroll step against one full resample, and how quickly a
// change of width is sharp again without stalling the window. Then two hundred: Down held through
// all of them at the keyboard's repeat rate, every frame checked for a photo in view that shows
// nothing, and how soon the photos in view are sharp once scrolling stops.
//   scroll_bench            both parts, each in a process of its own
//   scroll_bench --teil N   one part (50 or 200)
#include "benchfotos.h"
#include "bild/bildspeicher.h"
#include "bild/fotoladen.h"
#include "fenster/arbeitsfenster.h"
#include "fenster/leinwand.h"
#include "fensterzeigen.h"
#include "messen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

// The store with previews and device pixels; without it, the one before (for figures from before).
#if __has_include("bild/fotodatei.h")
#define MIT_VORSCHAU 1
#endif

namespace {

bool sichtbareScharf(fenster::arbeitsfenster &w)
{
    const std::vector<int> sichtbar = w.flaeche().sichtbareFotos();
    return std::all_of(sichtbar.begin(), sichtbar.end(), [&](int k) { return w.bilder().scharf(k); });
}

// A photo in view for which nothing at all can be drawn (it would show as an empty band).
int leerImBild(fenster::arbeitsfenster &w)
{
    int leer = 0;
    for (int k : w.flaeche().sichtbareFotos()) {
#ifdef MIT_VORSCHAU
        const bild::bildspeicher::darstellung &d = w.bilder().bild(k);
        leer += d.scharf.isNull() && d.vorschau.isNull();
#else
        leer += w.bilder().bild(k).isNull();
#endif
    }
    return leer;
}

int fuenfzig()
{
    const QStringList pfade = benchFotos(50);

    fenster::arbeitsfenster w(bild::fotolisteLaden(pfade, nullptr), QString(), QSize(1920, 1080));
    if (!fensterZeigen(w))
        return 1;
    QElapsedTimer uhr;
    uhr.start();
    std::printf("photos: 50 x 24 MP; background work after start done in %.0f ms\n", warteBisRuhig(180000));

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
    const double schritt = median(schritte);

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
    const double alle = warteBisRuhig(120000);
    waechter.stop();
    std::printf("width 1344 -> 1000: photos in view sharp after %.0f ms (target < 400), background done after %.0f ms\n",
                sichtbar, alle);
    std::printf("re-layout and first paint at the new width: %.1f ms\n", relayout);
    std::printf("longest stall of the GUI thread during the re-layout: %.1f ms (target < 50)\n", laengsteLuecke);
    std::printf("peak RSS: %.0f MB\n", spitzenRssMb());
    return 0;
}

int zweihundert()
{
    const QStringList pfade = benchFotos(200);
    fenster::arbeitsfenster w(bild::fotolisteLaden(pfade, nullptr), QString(), QSize(1920, 1080));
    if (!fensterZeigen(w))
        return 1;
    // Held from the start, as a reviewer who goes straight through the shoot: the key repeats 25
    // times a second; every 60 steps it is let go until the photos in view are sharp.
    const long long ende = -w.zustand().f.foto.size() * (long long)(w.ansicht().hoehen.front() + 1);
    std::vector<double> schritte, scharfNach;
    int leereBilder = 0, bilder = 0;
    QElapsedTimer uhr;
    while (w.ansicht().shift > ende + w.height()) {
        QElapsedTimer schritt;
        schritt.start();
        QKeyEvent runter(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, 0, 0xff54, 0, QString(), true);
        w.tasteGedrueckt(&runter);
        w.flaeche().repaint();
        schritte.push_back(schritt.nsecsElapsed() / 1e6);
        leereBilder += leerImBild(w) > 0;
        ++bilder;
        if (schritte.size() % 60 == 0) {
            uhr.restart();
            while (!sichtbareScharf(w) && uhr.elapsed() < 30000)
                QTest::qWait(2);
            scharfNach.push_back(uhr.nsecsElapsed() / 1e6);
        } else {
            QTest::qWait(std::max(1, 40 - int(schritt.elapsed())));
        }
    }
    uhr.restart();
    while (!sichtbareScharf(w) && uhr.elapsed() < 30000)
        QTest::qWait(2);
    scharfNach.push_back(uhr.nsecsElapsed() / 1e6);
    std::printf("photos: 200 x 24 MP; Down held through all of them: %zu steps\n", schritte.size());
    std::printf("scroll step (handler + paint): median %.2f ms, longest %.2f ms (target < 8), %lld over 8 ms\n",
                median(schritte), *std::max_element(schritte.begin(), schritte.end()),
                static_cast<long long>(std::count_if(schritte.begin(), schritte.end(), [](double t) { return t >= 8; })));
    std::printf("frames with a photo in view showing nothing: %d of %d (target 0)\n", leereBilder, bilder);
    std::printf("photos in view sharp after the key is let go: median %.0f ms, longest %.0f ms (target < 400)\n",
                median(scharfNach), *std::max_element(scharfNach.begin(), scharfNach.end()));
    std::printf("peak RSS: %.0f MB\n", spitzenRssMb());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList argumente = app.arguments();
    if (argumente.size() == 3 && argumente[1] == QLatin1String("--teil"))
        return argumente[2] == QLatin1String("200") ? zweihundert() : fuenfzig();
    int status = 0;
    for (const char *teil : {"50", "200"}) {
        QProcess kind;
        kind.setProcessChannelMode(QProcess::ForwardedChannels);
        kind.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--teil"), QString::fromLatin1(teil)});
        kind.waitForFinished(-1);
        status = std::max(status, kind.exitCode());
        std::printf("\n");
        std::fflush(stdout);
    }
    return status;
}
