// Reads back the page of the save benchmark (about 200 MB of photos, twenty one-minute
// recordings) and prints its time and peak resident memory against the baseline measured in the
// same run: reading the whole file into memory and Base64-decoding every data URL in it.
#include "messen.h"
#include "benchfotos.h"
#include "bild/fotoladen.h"

#include "ablauf/speichern.h"
#include "modell/fotoliste.h"
#include "modell/punkteliste.h"
#include "seite/base64lesen.h"
#include "seite/fotoformat.h"
#include "seite/seitenleser.h"
#include "ton/klang.h"
#include "ton/konverter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct messung
{
    double sekunden = 0;
    double spitzeMb = 0; // peak resident size above the size before
    qint64 bytes = 0;    // decoded bytes
};

// The baseline: the whole file into memory, then every data URL's Base64 text decoded into
// bytes of its own, with the reader's own decoder.
messung grundlinie(const QString &pfad)
{
    const double vorher = statusMb("VmRSS:");
    rssSpitze messer;
    QElapsedTimer uhr;
    uhr.start();
    messung m;
    {
        QFile datei(pfad);
        datei.open(QIODevice::ReadOnly);
        const QByteArray text = datei.readAll();
        const std::vector<QByteArray> daten = datenUrlsDekodieren(text);
        for (const QByteArray &bytes : daten)
            m.bytes += bytes.size();
        m.sekunden = uhr.nsecsElapsed() / 1e9;
    }
    m.spitzeMb = messer.beenden() - vorher;
    return m;
}

messung lesen(const QString &pfad, int *fotos, int *punkte, QString *meldung)
{
    const double vorher = statusMb("VmRSS:");
    rssSpitze messer;
    QElapsedTimer uhr;
    uhr.start();
    messung m;
    {
        const basis::ergebnis<seite::geleseneseite> s = seite::seiteLesen(pfad);
        m.sekunden = uhr.nsecsElapsed() / 1e9;
        const seite::geleseneseite seite = s ? *s : seite::geleseneseite{};
        for (const seite::gelesenesfoto &f : seite.fotos)
            m.bytes += f.bytes.groesse();
        for (const seite::gelesenerpunkt &p : seite.punkte)
            m.bytes += p.mp3.size();
        *fotos = int(seite.fotos.size());
        *punkte = int(seite.punkte.size());
        *meldung = s ? s->schaden : s.satz();
    }
    m.spitzeMb = messer.beenden() - vorher;
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 ziel = 200LL * 1000 * 1000;

    // The page of the save benchmark: about 200 MB of photos, twenty one-minute recordings.
    QStringList pfade = benchFotosBis(ziel);
    std::vector<seite::seitenfoto> fotos;
    {
        const modell::fotoliste f = bild::fotolisteLaden(pfade, nullptr);
        fotos = seite::seitenfotos(f);
    }
    const QByteArray mp3 = minuteMp3();
    if (mp3.isEmpty())
        return 1;
    std::vector<seite::seitenpunkt> punkte;
    for (int i = 0; i < 20; ++i)
        punkte.push_back({{i % int(fotos.size()), (i + 1) / 21.0, 0.5, i % 2 ? modell::gruenDunkel : modell::rotDunkel},
                          mp3 + QByteArray(1, char(i))});

    QTemporaryDir ordner(QDir::currentPath() + QStringLiteral("/seitenlesen-bench-XXXXXX"));
    const QString seite = ordner.filePath(QStringLiteral("feedback.html"));
    const auto gespeichert = ablauf::seiteSpeichern(seite, fotos, punkte, seite::zeilenende::lf);
    if (!gespeichert) {
        std::fprintf(stderr, "%s\n", qPrintable(gespeichert.satz()));
        return 1;
    }
    fotos.clear();
    punkte.clear();
    const qint64 seitenbytes = QFileInfo(seite).size();

    // Warm page cache for both: the first reading of each is not counted.
    grundlinie(seite);
    std::vector<double> zeitGrund, zeitLesen, rssGrund, rssLesen;
    qint64 bytesGrund = 0, bytesLesen = 0;
    int fotozahl = 0, punktzahl = 0;
    QString meldung;
    for (int runde = 0; runde < 6; ++runde) {
        const messung g = grundlinie(seite);
        const messung l = lesen(seite, &fotozahl, &punktzahl, &meldung);
        if (runde == 0)
            continue;
        zeitGrund.push_back(g.sekunden);
        rssGrund.push_back(g.spitzeMb);
        zeitLesen.push_back(l.sekunden);
        rssLesen.push_back(l.spitzeMb);
        bytesGrund = g.bytes;
        bytesLesen = l.bytes;
    }
    if (!meldung.isEmpty() || bytesLesen != bytesGrund) {
        std::fprintf(stderr, "Die Seite wurde nicht ganz gelesen (%lld von %lld Bytes): %s\n", static_cast<long long>(bytesLesen),
                     static_cast<long long>(bytesGrund), qPrintable(meldung));
        return 1;
    }

    std::printf("Seite %.1f MB: %d Fotos, %d Aufnahmen; %.1f MB Daten darin\n", seitenbytes / 1e6, fotozahl, punktzahl, bytesLesen / 1e6);
    std::printf("Datei lesen und Base64 dekodieren (Grundlinie, Median aus 5): %.3f s, Spitzen-RSS +%.1f MB\n", median(zeitGrund),
                median(rssGrund));
    std::printf("Seite lesen (seiteLesen, Median aus 5):                      %.3f s, Spitzen-RSS +%.1f MB\n", median(zeitLesen),
                median(rssLesen));
    std::printf("Verhältnis Zeit %.2f, Speicher %.2f; Spitzen-RSS je Byte der Daten %.2f\n", median(zeitLesen) / median(zeitGrund),
                median(rssLesen) / median(rssGrund), median(rssLesen) * 1048576.0 / double(bytesLesen));
    return 0;
}
