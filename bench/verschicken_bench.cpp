// The page to send against the page s writes, in the same run: twelve phone-like photos of
// 22 MP (real photographs enlarged to 5792 × 3620 with a sensor's fine noise, JPEG Q92 as a phone
// writes them) and ten one-minute recordings through the real converter. Prints both pages'
// sizes and times, and each photo's quality and size in the page to send.
//   verschicken_bench [N]   N runs each (default 3), medians
#include "ablauf/speichern.h"
#include "ablauf/verschicken.h"
#include "benchfotos.h"
#include "bild/bildbibliothek.h"
#include "bild/fotoladen.h"
#include "modell/punkteliste.h"
#include "seite/fotoformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vips/vips8>

#include <algorithm>
#include <cstdio>
#include <exception>

using namespace std::chrono_literals;

namespace {

// Measures two ways of saving the same photos and recordings, and ends with exit code 1 and no
// figures when the fixtures are incomplete or a save fails. The fixtures come first: the photos
// are made once and kept under /tmp for later runs, and one encoded minute of sound serves all
// points. Each round then times the full page before the smaller one, on the same input, so both
// see the same machine state. The figures are printed only after the last round.
QStringList telefonfotos()
{
    bild::bildbibliothek::sicherstellen();
    const QString ordner = QStringLiteral("/tmp/klangmal-bench-telefon");
    QDir().mkpath(ordner);
    const char *tapeten[] = {"Autumn", "BytheWater", "ColdRipple", "EveningGlow", "FallenLeaf", "Path"};
    QStringList pfade;
    for (int i = 0; i < 12; ++i) {
        const QString pfad = QStringLiteral("%1/telefon%2.jpg").arg(ordner).arg(i, 2, 10, QLatin1Char('0'));
        // An existing file is taken as it is, so a change to the steps below shows only once the
        // old photos are deleted.
        if (!QFileInfo::exists(pfad)) {
            const QString quelle = QStringLiteral("/usr/share/wallpapers/%1/contents/images/2560x1600.jpg").arg(QLatin1String(tapeten[i % 6]));
            vips::VImage b = vips::VImage::new_from_file(quelle.toUtf8().constData());
            // Six sources make twelve photos: 0 to 5 as they are, 6 to 11 mirrored, so photo 7 is
            // photo 1 flipped.
            if (i >= 6)
                b = b.fliphor();
            // One factor scales both sides: 5792 / 2560 = 2.2625, and 1600 × 2.2625 = 3620.
            b = b.resize(5792.0 / b.width(), vips::VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
            // Adding the noise gives float pixels; they go back to 8 bits and are marked sRGB
            // before the JPEG is written.
            b = (b + vips::VImage::gaussnoise(b.width(), b.height(), vips::VImage::option()->set("sigma", 2.0)))
                    .cast(VIPS_FORMAT_UCHAR).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
            // Written under a name with the process number and renamed when complete: a run that
            // breaks off leaves no half photo that the check above would accept.
            const QString halb = pfad + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
            b.jpegsave(halb.toUtf8().constData(), vips::VImage::option()->set("Q", 92));
            QFile::rename(halb, pfad);
        }
        pfade << pfad;
    }
    return pfade;
}

// Takes its own copy to sort and needs at least one value. With an even count it returns the upper
// of the two middle values: of four, the third smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int messen(int argc, char **argv)
{
    // An argument of 0, a negative one or one that is no number gives one run, so the medians have
    // a value.
    const int laeufe = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QStringList pfade = telefonfotos();
    const modell::fotoliste f = bild::fotolisteLaden(pfade, nullptr);
    qint64 fotobytes = 0;
    for (const QString &p : pfade)
        fotobytes += QFileInfo(p).size();
    const QByteArray mp3 = minuteMp3();
    if (mp3.isEmpty() || f.foto.size() != 12)
        return 1;
    std::vector<seite::seitenpunkt> punkte;
    // The points sit on the first ten photos, from 1/11 to 10/11 across at half height, in
    // alternating colours. The byte added at the end makes each recording's data differ from the
    // others.
    for (int i = 0; i < 10; ++i)
        punkte.push_back({{i % 12, (i + 1) / 11.0, 0.5, i % 2 ? modell::gruenDunkel : modell::rotDunkel}, mp3 + QByteArray(1, char(i))});

    // Made in the working folder, so the timed writes go to the file system the bench is started
    // on; the folder is removed on return.
    QTemporaryDir ordner(QDir::currentPath() + QStringLiteral("/verschicken-bench-XXXXXX"));
    const QString voll = ordner.filePath(QStringLiteral("feedback.html"));
    const QString klein = ordner.filePath(QStringLiteral("feedback-klein.html"));
    std::vector<double> zeitVoll, zeitKlein;
    qint64 groesseVoll = 0, groesseKlein = 0;
    std::vector<seite::seitenfoto> versand;
    for (int runde = 0; runde < laeufe; ++runde) {
        QElapsedTimer uhr;
        uhr.start();
        // Building the photo list is part of the call and so of the measured time, as making the
        // smaller photos is below.
        const basis::ergebnis<erhalt::journalquelle> v = ablauf::seiteSpeichern(voll, seite::seitenfotos(f), punkte, seite::zeilenende::lf);
        zeitVoll.push_back(uhr.nsecsElapsed() / 1e9);
        uhr.restart();
        basis::ergebnis<std::vector<seite::seitenfoto>> fotos = ablauf::versandfotos(f);
        // When the photos cannot be prepared, their error becomes this result, and the check below
        // covers both steps.
        const basis::ergebnis<erhalt::journalquelle> k = fotos ? ablauf::seiteSpeichern(klein, *fotos, punkte, seite::zeilenende::lf) : fotos.fehler();
        zeitKlein.push_back(uhr.nsecsElapsed() / 1e9);
        if (!v || !k) {
            std::fprintf(stderr, "%s\n", qPrintable(v ? k.satz() : v.satz()));
            return 1;
        }
        groesseVoll = v->groesse;
        groesseKlein = k->groesse;
        // Reached only after both saves succeeded, so the photos are there; the table shows those
        // of the last round.
        versand = std::move(*fotos);
    }
    std::printf("12 Fotos zu 22 MP (%.1f MB Dateien), 10 Aufnahmen zu 1 Minute, Median aus %d Läufen\n", fotobytes / 1e6, laeufe);
    for (std::size_t i = 0; i < versand.size(); ++i)
        std::printf("  Foto %2zu: %dx%d, %s, %.0f KB\n", i + 1, versand[i].pixel.width(), versand[i].pixel.height(),
                    versand[i].medientyp.constData(), versand[i].bytes.size() / 1024.0);
    std::printf("Seite mit s:            %7.1f MB in %.2f s\n", groesseVoll / 1e6, median(zeitVoll));
    std::printf("Seite zum Verschicken:  %7.1f MB in %.2f s (Ziel <= 20 MB)\n", groesseKlein / 1e6, median(zeitKlein));
    std::printf("Verhältnis Größe %.2f, Zeit %.2f\n", double(groesseKlein) / groesseVoll, median(zeitKlein) / median(zeitVoll));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // libvips throws when a fixture photo cannot be made or read: a line instead of an abort.
    try {
        return messen(argc, argv);
    } catch (const std::exception &fehler) {
        std::fprintf(stderr, "%s\n", fehler.what());
        return 1;
    }
}
