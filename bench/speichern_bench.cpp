// Saves a page with 200 MB of photos and twenty one-minute recordings and prints its time against
// writing the same number of bytes sequentially in the same run, and how much the peak resident
// memory grows during the save.
#include "messen.h"
#include "benchfotos.h"
#include "bild/fotoladen.h"

#include "ablauf/speichern.h"
#include "ablauf/toene.h"
#include "modell/fotoliste.h"
#include "modell/punkteliste.h"
#include "seite/base64.h"
#include "seite/fotoformat.h"
#include "ton/aufnahme.h"
#include "ton/konverter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The kernel's peak of this process starts again from the present size.
void spitzeZuruecksetzen()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The baseline: the same number of bytes from memory to a new file in 1 MiB writes; with
// fsync at the end when the save syncs as well.
double sequentiell(const QString &pfad, qint64 bytes, bool sync)
{
    std::vector<char> block(1 << 20, 'x');
    QElapsedTimer uhr;
    uhr.start();
    const int fd = ::open(pfad.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (qint64 rest = bytes; rest > 0;) {
        const ssize_t n = ::write(fd, block.data(), size_t(std::min<qint64>(rest, qint64(block.size()))));
        if (n <= 0)
            break;
        rest -= n;
    }
    if (sync)
        ::fsync(fd);
    ::close(fd);
    return uhr.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 ziel = 200LL * 1000 * 1000;

    // Photos as the program opens them, about 200 MB of files; the page reads them while it is written.
    QStringList pfade = benchFotosBis(ziel);
    modell::fotoliste f = bild::fotolisteLaden(pfade, nullptr);
    qint64 fotobytes = 0;
    for (const modell::foto &b : f.foto)
        fotobytes += QFileInfo(b.datei).size();

    // Twenty one-minute recordings through the real converter, each its own copy as each worker holds one.
    const QByteArray mp3 = minuteMp3();
    if (mp3.isEmpty())
        return 1;
    std::vector<ton::aufnahmestand> toene(20);
    std::vector<QString> namen;
    modell::punkteliste p;
    for (int i = 0; i < 20; ++i) {
        toene[std::size_t(i)].mp3 = mp3 + QByteArray(1, char(i));
        namen.push_back(QStringLiteral("Punkt %1").arg(i + 1));
        p.anhaengen({i % int(f.foto.size()), (i + 1) / 21.0, 0.5, i % 2 ? modell::gruenDunkel : modell::rotDunkel}, nullptr);
    }

    QTemporaryDir ordner(QDir::currentPath() + QStringLiteral("/speichern-bench-XXXXXX"));
    const QString seite = ordner.filePath(QStringLiteral("feedback.html"));
    const QString vergleich = ordner.filePath(QStringLiteral("vergleich.bin"));

    std::vector<double> zeiten, ohneSync, mitSync, wachstum;
    qint64 seitenbytes = 0;
    for (int runde = 0; runde < 5; ++runde) {
        QFile::remove(seite);
        ::sync(); // every timing starts without the previous one's dirty pages
        const double rssVorher = statusMb("VmRSS:");
        spitzeZuruecksetzen();
        rssSpitze messer;
        QElapsedTimer uhr;
        uhr.start();
        // Everything key s does once the workers have ended.
        const basis::ergebnis<ablauf::seitentoene> t = ablauf::toeneBeschaffen(toene, namen, QString(), 60s);
        const basis::ergebnis<erhalt::journalquelle> e = t ? ablauf::seiteSpeichern(seite, seite::seitenfotos(f), ablauf::seitenpunkte(p, t->mp3s), seite::zeilenende::lf) : t.fehler();
        zeiten.push_back(uhr.nsecsElapsed() / 1e9);
        wachstum.push_back(messer.beenden() - rssVorher);
        if (!e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.satz()));
            return 1;
        }
        seitenbytes = QFileInfo(seite).size();
        QFile::remove(seite);

        QFile::remove(vergleich);
        ::sync();
        ohneSync.push_back(sequentiell(vergleich, seitenbytes, false));
        QFile::remove(vergleich);
        ::sync();
        mitSync.push_back(sequentiell(vergleich, seitenbytes, true));
        QFile::remove(vergleich);
    }

    {
        // Where the time goes: the formats, and the Base64 text alone (into memory).
        QElapsedTimer uhr;
        uhr.start();
        const std::vector<seite::seitenfoto> sf = seite::seitenfotos(f);
        const double formate = uhr.nsecsElapsed() / 1e9;
        std::vector<char> puffer(seite::base64::laenge(3 * 65536));
        std::vector<QByteArray> dateien;
        for (const modell::foto &b : f.foto) {
            QFile d(b.datei);
            dateien.push_back(d.open(QIODevice::ReadOnly) ? d.readAll() : QByteArray());
        }
        uhr.restart();
        for (const QByteArray &b : dateien)
            for (qsizetype von = 0; von < b.size(); von += 3 * 65536)
                seite::base64::kodieren(b.constData() + von, std::size_t(std::min<qsizetype>(3 * 65536, b.size() - von)), puffer.data());
        const double kodieren = uhr.nsecsElapsed() / 1e9;
        std::printf("davon Formate erkennen: %.3f s; Base64 allein: %.3f s (%.2f GB/s)\n", formate, kodieren, fotobytes / kodieren / 1e9);
    }
    std::printf("Fotos: %lld in %.1f MB; 20 Aufnahmen zu %.0f KB; Seite %.1f MB\n", static_cast<long long>(f.foto.size()),
                fotobytes / 1e6, mp3.size() / 1e3, seitenbytes / 1e6);
    // QSaveFile syncs the file before it replaces the old one: the like-for-like baseline syncs too.
    std::printf("Speichern (Median aus 5):                  %.3f s\n", median(zeiten));
    std::printf("Gleich viele Bytes schreiben, mit fsync:   %.3f s   Verhältnis %.2f (Ziel höchstens 1.5)\n",
                median(mitSync), median(zeiten) / median(mitSync));
    std::printf("... ohne fsync (nur in den Seitencache):   %.3f s   Verhältnis %.2f\n", median(ohneSync),
                median(zeiten) / median(ohneSync));
    std::printf("Zuwachs des Spitzen-RSS beim Speichern: %.1f MB (Ziel höchstens 64 MB; größter von 5: %.1f MB)\n",
                median(wachstum), *std::max_element(wachstum.begin(), wachstum.end()));
    return 0;
}
