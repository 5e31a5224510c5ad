// Adds 200 photos of 24 MP to an open working window of 2, as a drop or Strg+O does, and prints
// the time until they are in the column and the longest stall of the window's thread meanwhile;
// against it, in the same run, the start's opening of the same 200 files before its first window
// (fotolisteLaden), which the adding does in the background instead. N runs (default 3), medians.
//   hinzufuegen_bench [N]
#include "benchfotos.h"
#include "bild/fotoladen.h"
#include "fenster/arbeitsfenster.h"
#include "fensterzeigen.h"
#include "messen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QStringList zwei = benchFotos(2);
    const QStringList dazu = benchFotos(200);
    (void)bild::fotolisteLaden(dazu, nullptr); // the page cache holds them for every run alike

    std::vector<double> start, hinzu, luecken;
    for (int lauf = 0; lauf < n; ++lauf) {
        QElapsedTimer uhr;
        uhr.start();
        (void)bild::fotolisteLaden(dazu, nullptr);
        start.push_back(uhr.nsecsElapsed() / 1e6);

        fenster::arbeitsfenster w(bild::fotolisteLaden(zwei, nullptr), QString(), QSize(1920, 1080));
        if (!fensterZeigen(w))
            return 1;
        warteBisRuhig(30000);
        double luecke = 0;
        QElapsedTimer takt;
        QTimer waechter;
        waechter.setInterval(2);
        QObject::connect(&waechter, &QTimer::timeout, [&] {
            luecke = std::max(luecke, takt.nsecsElapsed() / 1e6);
            takt.restart();
        });
        QSignalSpy neu(&w.ablauf(), &ablauf::arbeitssitzung::fotosHinzugefuegt);
        waechter.start();
        QTest::qWait(50);
        luecke = 0;
        takt.restart();
        uhr.restart();
        w.ablauf().hinzufuegen(dazu);
        while (neu.isEmpty() && uhr.elapsed() < 120000)
            QTest::qWait(1);
        hinzu.push_back(uhr.nsecsElapsed() / 1e6);
        QTest::qWait(20);
        waechter.stop();
        luecken.push_back(luecke);
        if (w.zustand().f.foto.size() != 202)
            return 1;
    }
    const double s = median(start), h = median(hinzu), l = median(luecken);
    std::printf("200 Fotos zu 24 MP: Start öffnet sie in %.0f ms vor dem ersten Fenster\n", s);
    std::printf("hinzugefügt nach %.0f ms (Verhältnis %.2f zum Öffnen beim Start), längste Pause des Fensterfadens %.1f ms\n",
                h, h / s, l);
    return 0;
}
