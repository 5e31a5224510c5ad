// Opens the working window with 2, 20, 50 and 200 photos of 24 MP, a PDF of those 200 as pages, with a 30000 × 30000 PNG or a
// small picture first, and with 1,000 tiny pictures, each case in a process of its own. Prints
// per case: the time to the first painted frame, to the first frame with the photos in view
// sharp, the peak resident memory once the background work is done, and the longest stall of the
// window's thread during a change of width; then the ratios against the targets, all measured in
// this run.
// Each case runs N times (default 3) after one unmeasured start that brings the libraries and
// the photos into the page cache; every figure is the median of its runs.
//   start_bench [--kalt] [N]  every case (--kalt: the page cache emptied before each; needs root)
//   start_bench --fall NAME   one case, printing one line "ERGEBNIS …"
#include "benchfotos.h"
#include "bild/bildspeicher.h"
#include "bild/fotoladen.h"
#include "fenster/arbeitsfenster.h"
#include "fenster/leinwand.h"
#include "fensterzeigen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

struct fall
{
    const char *name;
    const char *beschreibung;
};

const fall faelle[] = {
    {"fotos2", "2 Fotos zu 24 MP"},
    {"fotos20", "20 Fotos zu 24 MP"},
    {"fotos50", "50 Fotos zu 24 MP"},
    {"fotos200", "200 Fotos zu 24 MP"},
    {"pdf200", "PDF mit 200 Seiten (dieselben Fotos)"},
    {"klein", "kleines PNG zuerst, dann 2 Fotos"},
    {"riesig", "PNG 30000 x 30000 zuerst, dann 2 Fotos"},
    {"winzig", "1000 winzige Bilder (16 x 12)"},
};

QStringList bilderFuer(const QString &name)
{
    if (name == QLatin1String("pdf200"))
        return {benchPdf(benchFotos(200), QStringLiteral("seiten200.pdf"))};
    if (name.startsWith(QLatin1String("fotos")))
        return benchFotos(name.mid(5).toInt());
    if (name == QLatin1String("klein"))
        return QStringList{benchPng(800, 600)} + benchFotos(2);
    if (name == QLatin1String("riesig"))
        return QStringList{benchPng(30000, 30000)} + benchFotos(2);
    return winzigeBilder(1000);
}

bool sichtbareScharf(fenster::arbeitsfenster &w)
{
    const std::vector<int> sichtbar = w.flaeche().sichtbareFotos();
    return std::all_of(sichtbar.begin(), sichtbar.end(), [&](int k) { return w.bilder().scharf(k); });
}

int einFall(const QString &name)
{
    const QStringList pfade = bilderFuer(name);
    qint64 bytes = 0;
    for (const QString &p : pfade)
        bytes += QFileInfo(p).size();

    QElapsedTimer uhr;
    uhr.start();
    modell::fotoliste fotos = bild::fotolisteLaden(pfade, nullptr);
    const double oeffnen = uhr.nsecsElapsed() / 1e6;
    fenster::arbeitsfenster w(std::move(fotos), QString(), QSize(1920, 1080));
    if (!fensterZeigen(w))
        return 1;
    w.flaeche().repaint();
    const double fenster = uhr.nsecsElapsed() / 1e6;
    while (!sichtbareScharf(w) && uhr.elapsed() < 120000)
        QTest::qWait(2);
    w.flaeche().repaint();
    const double scharf = uhr.nsecsElapsed() / 1e6;
    const double ruhig = warteBisRuhig(180000);
    const double rss = spitzenRssMb();

    // A change of width: the GUI thread's longest gap from the resize until the work is done.
    double luecke = 0;
    QElapsedTimer takt;
    QTimer waechter;
    waechter.setInterval(2);
    QObject::connect(&waechter, &QTimer::timeout, [&] {
        luecke = std::max(luecke, takt.nsecsElapsed() / 1e6);
        takt.restart();
    });
    waechter.start();
    QTest::qWait(50);
    luecke = 0;
    takt.restart();
    w.resize(1000, w.height());
    w.erneuernAnzeigen();
    w.flaeche().repaint();
    QElapsedTimer neu;
    neu.start();
    while (!sichtbareScharf(w) && neu.elapsed() < 60000)
        QTest::qWait(2);
    const double neuScharf = neu.nsecsElapsed() / 1e6;
    warteBisRuhig(60000);
    waechter.stop();

    std::printf("ERGEBNIS oeffnen=%.0f fenster=%.0f scharf=%.0f ruhig=%.0f rss=%.0f luecke=%.1f neuscharf=%.0f dateien=%.1f\n",
                oeffnen, fenster, scharf, ruhig, rss, luecke, neuScharf, bytes / 1048576.0);
    return 0;
}

std::map<QString, double> lesen(const QByteArray &zeile)
{
    std::map<QString, double> werte;
    for (const QByteArray &teil : zeile.trimmed().split(' ').mid(1))
        werte[QString::fromLatin1(teil.left(teil.indexOf('=')))] = teil.mid(teil.indexOf('=') + 1).toDouble();
    return werte;
}

// One case in a process of its own; empty when it failed.
std::map<QString, double> kindLaufen(const char *name, bool kalt)
{
    if (kalt) {
        QProcess::execute(QStringLiteral("sync"), {});
        QFile leeren(QStringLiteral("/proc/sys/vm/drop_caches"));
        if (!leeren.open(QIODevice::WriteOnly) || leeren.write("3\n") != 2)
            std::fprintf(stderr, "Der Seitencache lässt sich nicht leeren (root nötig).\n");
    }
    QProcess kind;
    kind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kind.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fall"), QString::fromLatin1(name)});
    kind.waitForFinished(-1);
    const QByteArray aus = kind.readAllStandardOutput();
    const qsizetype von = aus.indexOf("ERGEBNIS");
    if (von < 0)
        return {};
    return lesen(aus.mid(von, aus.indexOf('\n', von) - von));
}

// Per field, the median of the runs.
std::map<QString, double> median(const std::vector<std::map<QString, double>> &laeufe)
{
    std::map<QString, double> m;
    if (laeufe.empty())
        return m;
    for (const auto &[feld, wert] : laeufe.front()) {
        Q_UNUSED(wert);
        std::vector<double> v;
        for (const auto &l : laeufe)
            v.push_back(l.at(feld));
        std::sort(v.begin(), v.end());
        m[feld] = v[v.size() / 2];
    }
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList argumente = app.arguments();
    if (argumente.size() == 3 && argumente[1] == QLatin1String("--fall"))
        return einFall(argumente[2]);
    const bool kalt = argumente.contains(QStringLiteral("--kalt"));
    int laeufe = 3;
    for (const QString &a : argumente.mid(1))
        if (a.toInt() > 0)
            laeufe = a.toInt();

    for (const fall &f : faelle)
        bilderFuer(QString::fromLatin1(f.name)); // made once, outside the timing
    kindLaufen("fotos2", false); // unmeasured: the libraries and the first photos come into the page cache

    std::map<QString, std::map<QString, double>> e;
    std::printf("Median aus %d Läufen je Fall\n", laeufe);
    std::printf("%-42s %9s %9s %11s %9s %9s %10s %11s\n", "Fall", "geoeffnet", "Fenster", "scharf", "RSS", "Dateien",
                "Luecke", "neu scharf");
    for (const fall &f : faelle) {
        std::vector<std::map<QString, double>> l;
        for (int i = 0; i < laeufe; ++i) {
            std::map<QString, double> m = kindLaufen(f.name, kalt);
            if (!m.empty())
                l.push_back(std::move(m));
        }
        if (l.empty()) {
            std::printf("%-42s fehlgeschlagen\n", f.beschreibung);
            continue;
        }
        auto &w = e[QString::fromLatin1(f.name)] = median(l);
        std::printf("%-42s %6.0f ms %6.0f ms %8.0f ms %6.0f MB %6.0f MB %7.1f ms %8.0f ms\n", f.beschreibung, w["oeffnen"],
                    w["fenster"], w["scharf"], w["rss"], w["dateien"], w["luecke"], w["neuscharf"]);
        std::fflush(stdout);
    }

    std::printf("\nZiele (alle Werte aus diesem Lauf%s):\n", kalt ? ", Seitencache jeweils geleert" : "");
    auto wert = [&](const char *fall, const char *feld) { return e[QString::fromLatin1(fall)][QString::fromLatin1(feld)]; };
    std::printf("erstes scharfes Bild, 200 / 2 Fotos:        %.2f (Ziel <= 1.3)\n", wert("fotos200", "scharf") / wert("fotos2", "scharf"));
    std::printf("PDF mit 200 Seiten / 200 Fotos: geoeffnet %.2f, Fenster %.2f, erstes scharfes Bild %.2f (Ziel <= 1.3)\n",
                wert("pdf200", "oeffnen") / wert("fotos200", "oeffnen"), wert("pdf200", "fenster") / wert("fotos200", "fenster"),
                wert("pdf200", "scharf") / wert("fotos200", "scharf"));
    std::printf("Fenster, PNG 30000^2 / kleines Bild zuerst: %.2f (Ziel <= 1.3)\n", wert("riesig", "fenster") / wert("klein", "fenster"));
    std::printf("Spitzen-RSS bei 200 Fotos: %.0f MB; Dateien + 300 MB = %.0f MB (Ziel darunter; weiter: unter %.0f MB)\n",
                wert("fotos200", "rss"), wert("fotos200", "dateien") + 300, wert("fotos200", "dateien"));
    std::printf("Spitzen-RSS bei 1000 winzigen Bildern: %.0f MB (Ziel <= 400 MB)\n", wert("winzig", "rss"));
    std::printf("laengste Luecke des GUI-Threads beim Breitenwechsel, 200 Fotos: %.1f ms (Ziel < 50 ms)\n", wert("fotos200", "luecke"));
    return 0;
}
