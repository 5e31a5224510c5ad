// Opens the page of the save benchmark (about 200 MB of photos, twenty one-minute recordings) in
// the working window, each measurement in a process of its own, and prints:
//  - the time until the window shows the photos in view, against reading the file and
//    Base64-decoding its data (the baseline, measured in the same run);
//  - the peak resident memory, against opening the same photos as files plus twice the
//    recordings' bytes plus 50 MB.
#include "ablauf/speichern.h"
#include "ablauf/startquellen.h"
#include "benchfotos.h"
#include "bild/bildspeicher.h"
#include "bild/fotoladen.h"
#include "fenster/arbeitsfenster.h"
#include "fenster/leinwand.h"
#include "fensterzeigen.h"
#include "messen.h"
#include "modell/punkteliste.h"
#include "seite/base64lesen.h"
#include "seite/fotoformat.h"
#include "ton/klang.h"
#include "ton/konverter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Child: the whole file into memory, every data URL decoded into bytes of its own.
int grundlinie(const QString &pfad)
{
    QElapsedTimer uhr;
    uhr.start();
    std::vector<QByteArray> daten;
    {
        QFile datei(pfad);
        if (!datei.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray text = datei.readAll();
        if (qEnvironmentVariableIsSet("KLANGMAL_BENCH_TEILE"))
            std::fprintf(stderr, "gelesen nach %.3f s\n", uhr.nsecsElapsed() / 1e9);
        daten = datenUrlsDekodieren(text);
    }
    std::printf("%.4f %.1f\n", uhr.nsecsElapsed() / 1e9, statusMb("VmHWM:"));
    return 0;
}

// Child: the working window from the words, as the start opens it; the time until its first frame
// shows the photos in view sharp, the peak memory once the store has made every display copy it keeps.
int fensterlauf(int argc, char **argv, const QStringList &woerter)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir daten;
    qputenv("XDG_DATA_HOME", daten.path().toLocal8Bit());
    QElapsedTimer uhr;
    uhr.start();
    ablauf::startquellen q = ablauf::quellenOeffnen(woerter).result();
    if (!q.fehler.empty() || q.fotos.foto.empty()) {
        std::fprintf(stderr, "%s\n", qPrintable(ablauf::startmeldung(q, q.fotos.foto.empty())));
        return 1;
    }
    fenster::arbeitsfenster w(std::move(q.fotos), QString(), QSize(1920, 1080), std::move(q.beginn));
    if (!fensterZeigen(w))
        return 1;
    w.flaeche().repaint();
    const double sekunden = uhr.nsecsElapsed() / 1e9;
    for (int k : w.flaeche().sichtbareFotos())
        if (!w.bilder().scharf(k)) {
            std::fprintf(stderr, "Foto %d im Blick ist nicht scharf\n", k);
            return 1;
        }
    // Done once every photo has its preview and those in view and near it their sharp copies.
    const auto fertig = [&w] {
        for (int k = 0; k < w.bilder().anzahl(); ++k)
            if (w.bilder().bild(k).vorschau.isNull())
                return false;
        return w.bilder().ruhig();
    };
    while (!fertig())
        QTest::qWait(20);
    std::printf("%.4f %.1f %d\n", sekunden, statusMb("VmHWM:"), w.zustand().p.anzahl());
    return 0;
}

// Reads the files once, so that every measurement finds them in the page cache alike.
void vorwaermen(const QStringList &pfade)
{
    QByteArray puffer(8 << 20, Qt::Uninitialized);
    for (const QString &pfad : pfade) {
        QFile f(pfad);
        if (f.open(QIODevice::ReadOnly))
            while (f.read(puffer.data(), puffer.size()) > 0) {
            }
    }
}

struct lauf
{
    double sekunden = 0;
    double spitzeMb = 0;
    int punkte = 0;
};

lauf kind(const QStringList &argumente)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), argumente);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "Messung %s schlug fehl\n", qPrintable(argumente.front()));
        std::exit(1);
    }
    const QList<QByteArray> teile = p.readAllStandardOutput().trimmed().split(' ');
    return {teile.value(0).toDouble(), teile.value(1).toDouble(), teile.value(2).toInt()};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "grundlinie") == 0)
        return grundlinie(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "fenster") == 0) {
        QStringList woerter;
        for (int i = 2; i < argc; ++i)
            woerter << QString::fromLocal8Bit(argv[i]);
        return fensterlauf(1, argv, woerter);
    }

    QCoreApplication app(argc, argv);
    const qint64 ziel = 200LL * 1000 * 1000;
    QStringList pfade = benchFotosBis(ziel);

    // The page of the save benchmark: the photos, twenty one-minute recordings.
    const QByteArray mp3 = minuteMp3();
    if (mp3.isEmpty())
        return 1;
    QTemporaryDir ordner(QDir::currentPath() + QStringLiteral("/seitenoeffnen-bench-XXXXXX"));
    const QString seite = ordner.filePath(QStringLiteral("feedback.html"));
    qint64 aufnahmeBytes = 0;
    {
        const modell::fotoliste f = bild::fotolisteLaden(pfade, nullptr);
        std::vector<seite::seitenpunkt> punkte;
        for (int i = 0; i < 20; ++i) {
            const QByteArray eigene = mp3 + QByteArray(1, char(i));
            aufnahmeBytes += eigene.size();
            punkte.push_back({{i % int(f.foto.size()), (i + 1) / 21.0, 0.5, i % 2 ? modell::gruenDunkel : modell::rotDunkel},
                              eigene});
        }
        const auto e = ablauf::seiteSpeichern(seite, seite::seitenfotos(f), punkte, seite::zeilenende::lf);
        if (!e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.satz()));
            return 1;
        }
    }
    const double seitenMb = QFileInfo(seite).size() / 1e6;

    // Each measurement finds its files in the page cache; the first round is not counted.
    std::vector<double> zeitGrund, zeitSeite, zeitDateien, rssSeite, rssDateien;
    int punktzahl = 0;
    for (int runde = 0; runde < 4; ++runde) {
        vorwaermen({seite});
        const lauf g = kind({QStringLiteral("grundlinie"), seite});
        vorwaermen({seite});
        const lauf s = kind(QStringList{QStringLiteral("fenster"), seite});
        vorwaermen(pfade);
        const lauf d = kind(QStringList{QStringLiteral("fenster")} + pfade);
        if (runde == 0)
            continue;
        zeitGrund.push_back(g.sekunden);
        zeitSeite.push_back(s.sekunden);
        zeitDateien.push_back(d.sekunden);
        rssSeite.push_back(s.spitzeMb);
        rssDateien.push_back(d.spitzeMb);
        punktzahl = s.punkte;
    }
    const double mp3Mb = aufnahmeBytes / 1048576.0;
    const double grenze = median(rssDateien) + 2 * mp3Mb + 50;
    std::printf("Seite %.1f MB: %d Fotos, %d Punkte mit %.2f MB MP3 (Median aus 3 Läufen je eigenem Prozess)\n", seitenMb,
                int(pfade.size()), punktzahl, mp3Mb);
    std::printf("Datei lesen und Base64 dekodieren (Grundlinie): %.3f s\n", median(zeitGrund));
    std::printf("Seite öffnen bis zum Fenster mit den Fotos im Blick: %.3f s, Verhältnis %.2f (Ziel <= 1.5)\n", median(zeitSeite),
                median(zeitSeite) / median(zeitGrund));
    std::printf("Dieselben Fotos als Dateien öffnen bis dahin: %.3f s\n", median(zeitDateien));
    std::printf("Spitzen-RSS Seite: %.0f MB; Fotos als Dateien: %.0f MB; Grenze Dateien + 2 x Aufnahmen + 50 MB = %.0f MB (%s)\n",
                median(rssSeite), median(rssDateien), grenze, median(rssSeite) <= grenze ? "eingehalten" : "überschritten");
    return 0;
}
