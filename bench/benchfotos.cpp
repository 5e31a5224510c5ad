/*
 * Makes the inputs of the benchmarks and measures the process that runs them. Pictures and PDFs
 * are cached files: their path is built from size, index or name, and a file that exists is
 * returned as it is, so a changed generator shows only once the old files are deleted. New files
 * get a name with the process id and are renamed when complete. The two resource readings count
 * from process start, so a caller takes differences of the processor time.
 */
#include "benchfotos.h"

#include "dokumente.h"

#include "bild/bildbibliothek.h"
#include "seite/base64lesen.h"
#include "ton/klang.h"
#include "ton/konverter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QFile>
#include <QFileInfo>

#include <vips/vips8>

#include <cmath>
#include <cstdio>

#include <sys/resource.h>

QStringList benchFotos(int anzahl, int breite, int hoehe)
{
    bild::bildbibliothek::sicherstellen();
    const QString ordner = QStringLiteral("/tmp/klangmal-bench-%1x%2").arg(breite).arg(hoehe);
    QDir().mkpath(ordner);
    QStringList pfade;
    for (int i = 0; i < anzahl; ++i) {
        const QString pfad = QStringLiteral("%1/foto%2.jpg").arg(ordner).arg(i, 2, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(pfad)) {
            // Smooth colour fields with fine noise: compresses and decodes like a photo, not like a flat test card.
            vips::VImage x = vips::VImage::xyz(breite, hoehe);
            // The index shifts red by 10 so that the photos differ; the remainder wraps it, for
            // example 255 + 10 becomes 9.
            vips::VImage r = (x[0] * (255.0 / breite) + i * 10) % 256;
            vips::VImage g = (x[1] * (255.0 / hoehe)) % 256;
            vips::VImage b = ((x[0] + x[1]) * (128.0 / (breite + hoehe)) + 64);
            vips::VImage rausch = vips::VImage::gaussnoise(breite, hoehe, vips::VImage::option()->set("sigma", 12.0));
            // The noise pushes values below 0 and above 255; the cast clips these instead of
            // wrapping them into speckles.
            vips::VImage bild = (r.bandjoin(g).bandjoin(b) + rausch).cast(VIPS_FORMAT_UCHAR);
            bild = bild.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
            // Written under another name and renamed: a benchmark running beside this one never reads half a file.
            const QString halb = pfad + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
            bild.jpegsave(halb.toLocal8Bit().constData(), vips::VImage::option()->set("Q", 85));
            QFile::rename(halb, pfad);
        }
        pfade << pfad;
    }
    return pfade;
}

namespace {

// Written under another name and renamed: a benchmark running beside this one never reads half a file.
void vipsSpeichern(const vips::VImage &bild, const QString &pfad, vips::VOption *optionen = nullptr)
{
    // The temporary name ends in .png because write_to_file picks the format from the suffix.
    const QString halb = pfad + QStringLiteral(".%1.tmp.png").arg(QCoreApplication::applicationPid());
    bild.write_to_file(halb.toLocal8Bit().constData(), optionen);
    QFile::rename(halb, pfad);
}

} // namespace

QString benchPdf(const QStringList &bilder, const QString &name)
{
    // The name alone decides whether the PDF is reused, not the list: different pictures in the
    // same folder need different names.
    const QString pfad = QFileInfo(bilder.value(0)).dir().filePath(name);
    if (QFileInfo::exists(pfad))
        return pfad;
    const QString halb = pfad + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    if (!dokumente::pdfSchreiben(halb, bilder)) {
        // Without a file under the final name, the next call tries again.
        QFile::remove(halb);
        return {};
    }
    QFile::rename(halb, pfad);
    return pfad;
}

QString benchPng(int breite, int hoehe)
{
    bild::bildbibliothek::sicherstellen();
    const QString pfad = QStringLiteral("/tmp/klangmal-bench-png-%1x%2.png").arg(breite).arg(hoehe);
    if (!QFileInfo::exists(pfad)) {
        vips::VImage x = vips::VImage::xyz(breite, hoehe);
        vips::VImage r = x[0] * (255.0 / breite);
        vips::VImage g = x[1] * (255.0 / hoehe);
        // A diagonal sawtooth, as the divisions keep their fractions: 60 at x + y = 0, 180 at 512,
        // clipped to 255 from 832 on, back to 60 at 1024.
        vips::VImage b = ((x[0] / 512 + x[1] / 512) % 2) * 120 + 60;
        vips::VImage bild = r.bandjoin(g).bandjoin(b).cast(VIPS_FORMAT_UCHAR)
                                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        vipsSpeichern(bild, pfad, vips::VImage::option()->set("compression", 1));
    }
    return pfad;
}

QStringList winzigeBilder(int anzahl)
{
    bild::bildbibliothek::sicherstellen();
    const QString ordner = QStringLiteral("/tmp/klangmal-bench-winzig");
    QDir().mkpath(ordner);
    QStringList pfade;
    for (int i = 0; i < anzahl; ++i) {
        const QString pfad = QStringLiteral("%1/w%2.png").arg(ordner).arg(i, 4, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(pfad)) {
            vips::VImage x = vips::VImage::xyz(16, 12);
            // The remainder applies to all three bands. The pixels repeat every 256 pictures,
            // since i and 3i then differ by multiples of 256.
            vips::VImage bild = (x[0] * 16 + i).bandjoin(x[1] * 20).bandjoin(x[0] * x[1] + i * 3) % 256;
            vipsSpeichern(bild.cast(VIPS_FORMAT_UCHAR).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)), pfad);
        }
        pfade << pfad;
    }
    return pfade;
}

double prozessorMs()
{
    rusage nutzung{};
    // RUSAGE_SELF leaves out child processes, such as a converter started by the benchmark.
    getrusage(RUSAGE_SELF, &nutzung);
    return (nutzung.ru_utime.tv_sec + nutzung.ru_stime.tv_sec) * 1e3 + (nutzung.ru_utime.tv_usec + nutzung.ru_stime.tv_usec) / 1e3;
}

double warteBisRuhig(int hoechstensMs)
{
    QElapsedTimer uhr;
    uhr.start();
    double zuvor = prozessorMs();
    qint64 ruhigSeit = 0;
    while (uhr.elapsed() < hoechstensMs) {
        QTest::qWait(250);
        const double jetzt = prozessorMs();
        // 12.5 ms in a 250 ms step is 5 %. Last busy at 750 ms, the loop ends at about 1750 and
        // returns 750; a process idle from the start still waits a second and returns 0.
        if (jetzt - zuvor > 12.5)
            ruhigSeit = uhr.elapsed();
        else if (uhr.elapsed() - ruhigSeit >= 1000)
            break;
        zuvor = jetzt;
    }
    return double(ruhigSeit);
}

double spitzenRssMb()
{
    rusage nutzung{};
    getrusage(RUSAGE_SELF, &nutzung);
    // Linux gives KiB. The peak never falls, so it includes whatever ran earlier in the process.
    return nutzung.ru_maxrss / 1024.0;
}

void vollAufloesenUndSkalieren(const QByteArray &bytes, int breite)
{
    vips::VImage bild = vips::VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "").autorot();
    vips::VImage klein = bild.resize(double(breite) / bild.width(), vips::VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
    size_t laenge = 0;
    // vips computes lazily: only writing the result out makes it decode and resample. The buffer
    // belongs to the caller.
    g_free(klein.write_to_memory(&laenge));
}

QStringList benchFotosBis(qint64 bytes)
{
    const QStringList eins = benchFotos(1);
    const qint64 einzeln = QFileInfo(eins.front()).size();
    // Rounds up, with the first photo's size standing for the rest: 10 MB at 4 MB each gives 3
    // photos.
    return benchFotos(int((bytes + einzeln - 1) / einzeln));
}

QByteArray minuteMp3()
{
    ton::klang minute;
    minute.samples.resize(std::size_t(60 * ton::abtastrate));
    // The second sine swells and fades once a second; its peak of 8000 is about a quarter of full
    // scale.
    for (std::size_t i = 0; i < minute.samples.size(); ++i)
        minute.samples[i] = qint16(8000 * std::sin(2 * M_PI * 220 * double(i) / ton::abtastrate) * std::sin(M_PI * double(i) / ton::abtastrate));
    const basis::ergebnis<QByteArray> mp3 = ton::alsMp3(minute, QString(), std::chrono::seconds(60));
    if (!mp3)
        std::fprintf(stderr, "MP3: %s\n", qPrintable(mp3.satz()));
    return mp3 ? *mp3 : QByteArray();
}

std::vector<QByteArray> datenUrlsDekodieren(const QByteArray &text)
{
    std::vector<QByteArray> daten;
    for (qsizetype von = text.indexOf(";base64,"); von >= 0; von = text.indexOf(";base64,", von)) {
        von += 8;
        const qsizetype bis = text.indexOf('"', von);
        QByteArray bytes;
        // Four Base64 characters give three bytes; padding makes the true size slightly smaller.
        bytes.reserve((bis - von) / 4 * 3);
        seite::base64::leser l(bytes, qint64(1) << 40);
        l.nehmen(text.constData() + von, bis - von);
        l.beenden();
        daten.push_back(std::move(bytes));
        // Continues at the closing quote, so the data just decoded isn't searched again.
        von = bis;
    }
    return daten;
}
