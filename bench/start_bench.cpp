// Opens the working window with twenty 24 MP photos and prints the time to the first painted
// frame against decoding and resampling all of them, and the peak memory.
#include "benchfotos.h"
#include "bild/fotoladen.h"

#include "bild/bildspeicher.h"
#include "fenster/arbeitsfenster.h"
#include "fenster/leinwand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList pfade = benchFotos(20);
    qint64 gesamtBytes = 0;
    for (const QString &p : pfade)
        gesamtBytes += QFileInfo(p).size();
    const double rssVorher = spitzenRssMb();

    QElapsedTimer uhr;
    uhr.start();
    fotoliste fotos = fotolisteLaden(pfade, nullptr);
    arbeitsfenster w(std::move(fotos), QString(), QSize(1920, 1080));
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    w.flaeche().repaint();
    const double ersterFrame = uhr.nsecsElapsed() / 1e6;

    while (!w.bilder().alleScharf())
        QTest::qWait(20);
    const double alleScharf = uhr.nsecsElapsed() / 1e6;
    const double rssSpitze = spitzenRssMb();

    uhr.restart();
    for (const QString &p : pfade) {
        QFile datei(p);
        datei.open(QIODevice::ReadOnly);
        vollAufloesenUndSkalieren(datei.readAll(), 1344);
    }
    const double grundlinie = uhr.nsecsElapsed() / 1e6;

    const double dateienMb = gesamtBytes / 1048576.0;
    std::printf("photos: 20 x 24 MP, %.1f MB of files\n", dateienMb);
    std::printf("first painted frame: %.0f ms\n", ersterFrame);
    std::printf("all photos sharp: %.0f ms\n", alleScharf);
    std::printf("baseline, full decode + Lanczos3 of all 20: %.0f ms\n", grundlinie);
    std::printf("ratio first frame / baseline: %.3f (target <= 0.2)\n", ersterFrame / grundlinie);
    std::printf("peak RSS: %.0f MB (before the window: %.0f MB); limit 2 x files + 250 = %.0f MB\n", rssSpitze,
                rssVorher, 2 * dateienMb + 250);
    return 0;
}
