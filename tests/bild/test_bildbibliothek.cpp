// The decoder as the window uses it: shrink-on-load and enlargement must look like a full Lanczos3
// resample, pictures come out upright, and a truncated file shows what can be decoded.
#include "bild/bildbibliothek.h"
#include "bild/dokument.h"
#include "bilddatei.h"
#include "dokumente.h"
#include "lanczos3.h"
#include "vipsbild.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vips/vips8>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace bild;

namespace {

// Sends generated and real pictures through bildbibliothek and measures the result by PSNR against
// pruefbild::lanczos3, an independent resample of the same source. Pictures are encoded in memory
// by alsJpeg and alsPng; where a path is under test they go to a temporary folder, and laderVon
// finds the loader name that skalieren wants beside the path. initTestCase prepares the library
// before any of this. The PDF tests also compare skalieren with dokument, which hands over a
// page's photograph or draws the page, and they skip on Windows.
QByteArray alsJpeg(const vips::VImage &bild)
{
    return vipsKodiert(bild, ".jpg", vips::VImage::option()->set("Q", 90));
}

QByteArray alsPng(const vips::VImage &bild)
{
    return vipsKodiert(bild, ".png");
}

// The loader a photo of the file has, as opening it finds it.
QString laderVon(const QString &pfad)
{
    QFile datei(pfad);
    // Reads no more than the first anfangsbytes of the file; one that cannot be opened gives an
    // empty name.
    return datei.open(QIODevice::ReadOnly) ? bildbibliothek::laderErkennen(datei.read(bildbibliothek::anfangsbytes)) : QString();
}

} // namespace

class test_bildbibliothek : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before the first test; the tests' own direct libvips calls come after it
    // as well.
    void initTestCase() { bildbibliothek::sicherstellen(); }

    // Reduced (large enough that the decoder shrinks while loading, by 2 here, before Lanczos3
    // does the rest), enlarged, and enlarged on one axis while reduced on the other.
    void wieEinVollerLanczos_data()
    {
        QTest::addColumn<QSize>("quelle");
        QTest::addColumn<QSize>("ziel");
        QTest::addColumn<bool>("png");
        // 6000 / 1344 = 4.46 on both axes, so after the decoder's 2 a reduction by 2.23 is left.
        QTest::newRow("verkleinert") << QSize(6000, 4000) << QSize(1344, 896) << false;
        QTest::newRow("vergrößert 2,24×") << QSize(600, 800) << QSize(1344, 1792) << true;
        // 1344 / 448 is exactly 3 but 899 / 300 is 2.997: the axes have slightly different
        // factors, and the result must still have 899 rows.
        QTest::newRow("vergrößert 3×") << QSize(448, 300) << QSize(1344, 899) << false;
        // The factors are 1.344 across and 0.9 down, so neither a pure reduction nor a pure
        // enlargement fits; the next row swaps the axes.
        QTest::newRow("quer vergrößert, hoch verkleinert") << QSize(1000, 1000) << QSize(1344, 900) << true;
        QTest::newRow("hoch vergrößert, quer verkleinert") << QSize(1000, 1000) << QSize(900, 1344) << true;
    }

    void wieEinVollerLanczos()
    {
        QFETCH(QSize, quelle);
        QFETCH(QSize, ziel);
        QFETCH(bool, png);
        const vips::VImage bild = fotoAehnlich(quelle.width(), quelle.height());
        const QByteArray bytes = png ? alsPng(bild) : alsJpeg(bild);
        const basis::ergebnis<bildbibliothek::skaliert> e = bildbibliothek::skalieren(bytes, ziel.width(), ziel.height());
        QVERIFY2(e, qPrintable(e.satz()));
        QCOMPARE(e->bild.size(), ziel);
        // The reference is decoded from the same encoded bytes, so the loss of the JPEG is on both
        // sides and the PSNR measures the resampling alone.
        const QImage referenz = pruefbild::lanczos3(vips::VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), ""), ziel);
        const double db = psnr(e->bild, referenz);
        qInfo("PSNR against a full Lanczos3: %.1f dB", db);
        // With a peak of 255, 40 dB means a root mean square error of 255 / 100 = 2.55 levels.
        QVERIFY2(db >= 40.0, qPrintable(QStringLiteral("PSNR %1 dB").arg(db)));
    }

    // A picture with transparency comes out premultiplied, as the painter draws it: enlarged, its
    // colour and its coverage each match a Lanczos3 resample of the premultiplied picture, hard
    // transparent holes included.
    void durchsichtigVergroessert()
    {
        const QSize ziel(1344, 896);
        const vips::VImage x = vips::VImage::xyz(300, 200);
        // Columns 0 to 11 of each 60 are fully transparent; elsewhere the coverage climbs from 0
        // in the top row to 255 in row 199. That gives hard edges and a soft ramp in one picture.
        const vips::VImage deckung = ((x[0] % 60) < 12).ifthenelse(0, x[1] * (255.0 / 199)).cast(VIPS_FORMAT_UCHAR);
        const QByteArray png = alsPng(fotoAehnlich(300, 200).bandjoin(deckung));
        const basis::ergebnis<bildbibliothek::skaliert> e = bildbibliothek::skalieren(png, ziel.width(), ziel.height());
        QVERIFY2(e, qPrintable(e.satz()));
        QCOMPARE(e->bild.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(e->bild.size(), ziel);

        // The bytes as they are, 0xAARRGGBB premultiplied, split into colour and coverage.
        QImage farbe(ziel, QImage::Format_RGB888), abdeckung(ziel, QImage::Format_RGB888);
        for (int y = 0; y < ziel.height(); ++y) {
            // Read straight from the scan line, because pixelColor would divide the coverage back
            // out of the colour.
            const QRgb *p = reinterpret_cast<const QRgb *>(e->bild.constScanLine(y));
            uchar *f = farbe.scanLine(y), *a = abdeckung.scanLine(y);
            for (int i = 0; i < ziel.width(); ++i) {
                f[3 * i] = uchar(qRed(p[i]));
                f[3 * i + 1] = uchar(qGreen(p[i]));
                f[3 * i + 2] = uchar(qBlue(p[i]));
                // The coverage is repeated on three channels so that the RGB comparison can be
                // used for it as well; its reference is built from three copies of the alpha band
                // in the same way.
                a[3 * i] = a[3 * i + 1] = a[3 * i + 2] = uchar(qAlpha(p[i]));
            }
        }
        const vips::VImage geladen = vips::VImage::new_from_buffer(png.constData(), size_t(png.size()), "");
        const vips::VImage a = geladen[3];
        // The reference multiplies first and resamples afterwards. In the other order the colour
        // hidden in the holes would bleed into their edges, and the decoder's picture has to agree
        // with this one.
        const double dbFarbe = psnr(farbe, pruefbild::lanczos3(geladen.premultiply().cast(VIPS_FORMAT_UCHAR)
                                                                              .extract_band(0, vips::VImage::option()->set("n", 3)), ziel));
        const double dbDeckung = psnr(abdeckung, pruefbild::lanczos3(a.bandjoin(a).bandjoin(a), ziel));
        qInfo("PSNR against a full Lanczos3: colour %.1f dB, coverage %.1f dB", dbFarbe, dbDeckung);
        QVERIFY2(dbFarbe >= 40 && dbDeckung >= 40, qPrintable(QStringLiteral("%1 dB, %2 dB").arg(dbFarbe).arg(dbDeckung)));
    }

    // Orientation 6: stored lying on its side, shown upright; the red left edge ends up on top.
    void exifAufrecht()
    {
        vips::VImage x = vips::VImage::xyz(300, 200);
        // The red band takes 30 of 300 columns, a tenth of the width; once upright it is the top
        // tenth of the height.
        vips::VImage rot = (x[0] < 30).ifthenelse(std::vector<double>{255, 0, 0}, std::vector<double>{255, 255, 255});
        // Marks the three computed bands as sRGB, so that the encoder takes them for colours.
        rot = rot.cast(VIPS_FORMAT_UCHAR).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        // Sets the tag alone: the pixels stay 300 wide and 200 high, and turning them is left to
        // the reader.
        rot.set(VIPS_META_ORIENTATION, 6);
        const QByteArray jpeg = alsJpeg(rot);

        // The header already reports the upright size, with the stored sides swapped, so a layout
        // made from it fits the decoded picture.
        QCOMPARE(bildbibliothek::kopfLesen(jpeg)->groesse, QSize(200, 300));
        for (const QSize ziel : {QSize(100, 150), QSize(400, 600)}) { // reduced and enlarged
            const QImage bild = bildbibliothek::skalieren(jpeg, ziel.width(), ziel.height())->bild;
            QCOMPARE(bild.size(), ziel);
            // Row 3 of 150 or row 12 of 600, well inside the red band of 15 or 60 rows and clear
            // of its blurred edge.
            const int y = ziel.height() / 50;
            // White has full green and red has none; the limits of 80 and 200 leave room for JPEG
            // loss and the ringing of the resample.
            QVERIFY(bild.pixelColor(ziel.width() / 2, y).green() < 80);                   // red band along the top
            QVERIFY(bild.pixelColor(ziel.width() / 2, ziel.height() - 10).green() > 200); // white below
        }
    }

    // The size stands at the front of a JPEG, so half a file still has a readable header.
    // skalieren then succeeds at the full target size and reports the gap through unvollstaendig
    // instead of failing.
    void abgeschnittenZeigtDenAnfang()
    {
        QByteArray jpeg = alsJpeg(fotoAehnlich(800, 600));
        jpeg.truncate(jpeg.size() / 2);
        const basis::ergebnis<bildbibliothek::kopf> kopf = bildbibliothek::kopfLesen(jpeg);
        QVERIFY2(kopf, qPrintable(kopf.satz()));
        QCOMPARE(kopf->groesse, QSize(800, 600));
        for (const QSize ziel : {QSize(400, 300), QSize(1600, 1200)}) { // reduced and enlarged
            const basis::ergebnis<bildbibliothek::skaliert> e = bildbibliothek::skalieren(jpeg, ziel.width(), ziel.height());
            QVERIFY2(e, qPrintable(e.satz()));
            QVERIFY(e->unvollstaendig);
            QCOMPARE(e->bild.size(), ziel);
        }
        // The counter-check: an undamaged picture leaves the flag unset.
        QVERIFY(!bildbibliothek::skalieren(alsJpeg(fotoAehnlich(80, 60)), 40, 30)->unvollstaendig);
    }

    // A band of rows from the file is exactly those rows of the whole resample, reduced or enlarged
    // (the band's rows near an edge, too), whatever the file's name: one beyond the ANSI code pages
    // reaches libvips on Windows too.
    void bandWieGanz_data()
    {
        QTest::addColumn<QSize>("quelle");
        QTest::addColumn<int>("von");
        // The end is exclusive: 200 to 400 gives 200 rows, and 590 to 600 ends with the last row
        // of the picture.
        QTest::addColumn<int>("bis");
        QTest::addColumn<QString>("name");
        const QString hoch = QStringLiteral("hoch.jpg");
        QTest::newRow("verkleinert") << QSize(2000, 3000) << 200 << 400 << hoch;
        QTest::newRow("vergrößert") << QSize(130, 195) << 200 << 400 << hoch;
        // The resampling kernel reaches beyond the rows asked for; at row 0 there is nothing
        // above, so a band has to treat the edge as the whole picture does.
        QTest::newRow("vergrößert, oben") << QSize(130, 195) << 0 << 3 << hoch;
        QTest::newRow("vergrößert, unten") << QSize(130, 195) << 590 << 600 << hoch;
        QTest::newRow("Łódź") << QSize(2000, 3000) << 200 << 400 << QStringLiteral("Müller Łódź 東京.jpg");
    }

    void bandWieGanz()
    {
        QFETCH(QSize, quelle);
        QFETCH(int, von);
        QFETCH(int, bis);
        QFETCH(QString, name);
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QByteArray jpeg = alsJpeg(fotoAehnlich(quelle.width(), quelle.height()));
        const QString pfad = ordner.filePath(name);
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.write(jpeg);
        // QFile buffers what is written; without the close the decoder could find a shorter file
        // at the path.
        datei.close();
        const basis::ergebnis<bildbibliothek::kopf> k = bildbibliothek::kopfLesen(pfad, jpeg.left(bildbibliothek::anfangsbytes));
        QVERIFY2(k, qPrintable(k.satz()));
        QCOMPARE(k->groesse, quelle);
        // The whole picture comes from the bytes and the band from the path, so the comparison
        // also ties these two ways into the decoder together.
        const QImage ganz = bildbibliothek::skalieren(jpeg, 400, 600)->bild;
        const basis::ergebnis<bildbibliothek::skaliert> band = bildbibliothek::skalieren(pfad, laderVon(pfad), 400, 600, von, bis);
        QVERIFY2(band, qPrintable(band.satz()));
        QCOMPARE(band->bild.size(), QSize(400, bis - von));
        // Compared pixel for pixel instead of by PSNR: bands decoded one by one join without a
        // seam when their rows equal those of the whole picture.
        QCOMPARE(band->bild, ganz.copy(0, von, 400, bis - von));
    }

    // A decode that is no longer wanted stops early instead of running to its end, while the
    // decoder reduces as while it enlarges.
    void abbruch_data()
    {
        QTest::addColumn<int>("quelle");
        QTest::addColumn<int>("ziel");
        // 8000 × 8000 pixels in three bands are 192 MB to decode for a small result; the next row
        // reads little and computes 16 million pixels of output instead.
        QTest::newRow("verkleinern") << 8000 << 1344;
        QTest::newRow("vergrößern") << 800 << 4000;
    }

    void abbruch()
    {
        QFETCH(int, quelle);
        QFETCH(int, ziel);
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QString pfad = ordner.filePath(QStringLiteral("gross.png"));
        // A PNG has no shrink-on-load, so its rows have to be decoded in full. Compression 1 keeps
        // writing this large file quick.
        vips::VImage x = vips::VImage::xyz(quelle, quelle);
        (x[0] % 256).bandjoin(x[1] % 256).bandjoin(90).cast(VIPS_FORMAT_UCHAR)
            .pngsave(QFile::encodeName(pfad).constData(), vips::VImage::option()->set("compression", 1));
        // Atomic because the helper thread sets it while the decoder reads it.
        std::atomic<bool> halt = false;
        std::thread anhalten([&] {
            // The delay lets the decode get under way, so that it is stopped in the middle and not
            // before its start; the decode has to last longer than these 30 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            halt = true;
        });
        // Rows 0 to -1 stand for the whole height, as the full-sized pages in dokument() show.
        const basis::ergebnis<bildbibliothek::skaliert> e = bildbibliothek::skalieren(pfad, laderVon(pfad), ziel, ziel, 0, -1, &halt);
        // The thread writes to a local variable, and a failing check below would return while it
        // is still joinable, so it is joined first.
        anhalten.join();
        QVERIFY(!e);
        // A stop has its own kind of failure, so a caller can tell it from a picture that cannot
        // be read.
        QCOMPARE(e.art(), basis::fehlschlag::art::abgebrochen);
        QVERIFY(bildbibliothek::skalieren(pfad, laderVon(pfad), 200, 200)); // the same file, not stopped
    }

    // Text and an empty array are ordinary failures: the result is false, for the header as for
    // the pixels.
    void keinBild()
    {
        QVERIFY(!bildbibliothek::kopfLesen(QByteArray("kein Bild, nur Text")));
        QVERIFY(!bildbibliothek::kopfLesen(QByteArray()));
        QVERIFY(!bildbibliothek::skalieren(QByteArray("kein Bild"), 10, 10));
    }

    // BMP is decoded by Qt's reader, from a file as from bytes, and resampled like every other
    // picture; a damaged one fails with a German sentence, the reader's words stay on stderr.
    void bmp()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const vips::VImage bild = fotoAehnlich(900, 600);
        const QByteArray png = alsPng(bild);
        QByteArray bmp;
        QBuffer puffer(&bmp);
        QVERIFY(puffer.open(QIODevice::WriteOnly) && QImage::fromData(png).save(&puffer, "BMP"));
        const QString pfad = ordner.filePath(QStringLiteral("bild.bmp"));
        QFile datei(pfad);
        // Comparing the count catches a short write here, before it could look like a fault of the
        // decoder.
        QVERIFY(datei.open(QIODevice::WriteOnly) && datei.write(bmp) == bmp.size());
        datei.close();

        // The first 100 bytes hold the 14-byte file header and the 40-byte info header of a BMP,
        // and with them width and height.
        for (const basis::ergebnis<bildbibliothek::kopf> &k : {bildbibliothek::kopfLesen(bmp), bildbibliothek::kopfLesen(pfad, bmp.left(100))}) {
            QVERIFY2(k, qPrintable(k.satz()));
            QCOMPARE(k->groesse, QSize(900, 600));
            QCOMPARE(k->medientyp, QStringLiteral("image/bmp"));
        }
        // PNG and BMP lose nothing, so the reference may come from the generated picture instead
        // of the encoded bytes.
        const QImage referenz = pruefbild::lanczos3(bild, QSize(450, 300));
        for (const basis::ergebnis<bildbibliothek::skaliert> &e : {bildbibliothek::skalieren(bmp, 450, 300), bildbibliothek::skalieren(pfad, laderVon(pfad), 450, 300)}) {
            QVERIFY2(e, qPrintable(e.satz()));
            QCOMPARE(e->bild.size(), QSize(450, 300));
            const double db = psnr(e->bild, referenz);
            QVERIFY2(db >= 40, qPrintable(QStringLiteral("%1 dB").arg(db)));
        }
        // 20 bytes keep the signature "BM", so the data still counts as a BMP, but they end inside
        // the width, which fills offsets 18 to 21.
        const basis::ergebnis<bildbibliothek::skaliert> kaputt = bildbibliothek::skalieren(bmp.left(20), 45, 30);
        QVERIFY(!kaputt);
        QCOMPARE(kaputt.satz(), QStringLiteral("Das Bild lässt sich nicht dekodieren; die Datei ist wohl beschädigt."));
    }

    // A PDF's pages: their sizes at 2560 pixels on the longer side, each drawn from its own page.
    void dokument()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
#ifdef Q_OS_WIN
        // The Windows libvips comes without poppler: a document is named as such, in German.
        const basis::ergebnis<std::vector<basis::ergebnis<QSize>>> ohne = bildbibliothek::blaetterLesen(dokumente::ohneSeiten(ordner, QStringLiteral("a.pdf")));
        // A document without pages will do, as the expected sentence is about the missing support
        // and not about the content.
        QVERIFY(!ohne);
        QVERIFY2(ohne.satz().startsWith(QStringLiteral("Diese Fassung von Klangmal öffnet keine PDF-Dokumente.")), qPrintable(ohne.satz()));
        QSKIP("Die Windows-Fassung zeichnet keine PDF-Seiten (ihrer libvips fehlt poppler).");
#endif
        const QString quer = dokumente::tapete(QStringLiteral("Autumn"), QStringLiteral("1280x800"));
        // A portrait page after the landscape one.
        const QString fast = ordner.filePath(QStringLiteral("hoch.jpg"));
        fotoAehnlich(600, 900).jpegsave(fast.toUtf8().constData(), vips::VImage::option()->set("Q", 95));
        const QString pdf = dokumente::pdfAus(ordner, QStringLiteral("Aufsatz Müller 東京.pdf"), {quer, fast});
        QVERIFY(!pdf.isEmpty());
        QFile datei(pdf);
        QVERIFY(datei.open(QIODevice::ReadOnly));
        QVERIFY(bildbibliothek::istDokument(datei.read(bildbibliothek::anfangsbytes)));
        const basis::ergebnis<std::vector<basis::ergebnis<QSize>>> blaetter = bildbibliothek::blaetterLesen(pdf);
        QVERIFY2(blaetter, qPrintable(blaetter.satz()));
        QCOMPARE(blaetter->size(), std::size_t(2));
        QVERIFY((*blaetter)[0] && (*blaetter)[1]);
        QCOMPARE((*blaetter)[0]->width(), bildbibliothek::blattPixel);
        // 2560 × 800 / 1280 = 1600, and for the portrait page 2560 × 600 / 900 = 1706.7. The 3
        // pixels of play allow for the rounding of page sizes in the PDF.
        QVERIFY(std::abs((*blaetter)[0]->height() - 1600) <= 3);
        QCOMPARE((*blaetter)[1]->height(), bildbibliothek::blattPixel);
        QVERIFY(std::abs((*blaetter)[1]->width() - 1707) <= 3);

        // Each page is its own photograph, drawn at the size asked for.
        const QSize ziel(640, 400);
        const auto original = [&](const QString &jpeg, QSize g) { return pruefbild::lanczos3(vips::VImage::new_from_file(jpeg.toUtf8().constData()), g); };
        // The last argument is the page, counted from 0; the null pointer before it means that
        // nothing can stop this decode.
        const basis::ergebnis<bildbibliothek::skaliert> erste = bildbibliothek::skalieren(pdf, QStringLiteral("pdfload"), ziel.width(), ziel.height(), 0, -1, nullptr, 0);
        const basis::ergebnis<bildbibliothek::skaliert> zweite = bildbibliothek::skalieren(pdf, QStringLiteral("pdfload"), 400, 600, 0, -1, nullptr, 1);
        QVERIFY2(erste && zweite, qPrintable(erste ? zweite.satz() : erste.satz()));
        QCOMPARE(erste->bild.size(), ziel);
        const double db = psnr(erste->bild, original(quer, ziel));
        const double db2 = psnr(zweite->bild, original(fast, QSize(400, 600)));
        qInfo("page 1: %.1f dB, page 2: %.1f dB against the photographs", db, db2);
        // The bar is lower than for plain pictures, because a page may be drawn by a PDF renderer
        // instead of being resampled from the photograph.
        QVERIFY2(db >= 30 && db2 >= 30, qPrintable(QStringLiteral("%1 dB, %2 dB").arg(db).arg(db2)));
        // Shows that the 30 dB mean something: the same photograph mirrored stays below 25.
        QVERIFY(psnr(erste->bild, original(quer, ziel).mirrored()) < 25);

        // The size found by blaetterLesen is handed back in, and the PNG must have exactly that
        // size, or a page would change its proportions on the way.
        const basis::ergebnis<QByteArray> png = bildbibliothek::blattAlsPng(pdf, 1, *(*blaetter)[1]);
        QVERIFY2(png, qPrintable(png.satz()));
        const basis::ergebnis<bildbibliothek::kopf> k = bildbibliothek::kopfLesen(*png);
        QVERIFY(k);
        QCOMPARE(k->groesse, *(*blaetter)[1]);
        QCOMPARE(k->medientyp, QStringLiteral("image/png"));
    }

    // A page that is one photograph hands over its JPEG as it is, and is decoded from it as the
    // page shows it; every other page is drawn. Either way the window sees what a PDF viewer draws.
    void seitenbild_data()
    {
        QTest::addColumn<QString>("art");
        // True where seitenbild returns the photograph's own bytes, false where it returns an
        // empty array.
        QTest::addColumn<bool>("jpeg");
        QTest::newRow("Foto als Seite") << "foto" << true;
        QTest::newRow("Foto mit Farbprofil") << "profil" << true;
        QTest::newRow("EXIF gedreht, die Seite zeigt es wie gespeichert") << "exif" << true;
        QTest::newRow("Seite gedreht") << "gedreht" << false;
        QTest::newRow("Foto mit Rand auf A4") << "rand" << false;
        QTest::newRow("PNG") << "png" << false;
        QTest::newRow("ein zweites Bild darüber") << "zwei" << false;
    }

    void seitenbild()
    {
        QFETCH(QString, art);
        QFETCH(bool, jpeg);
#ifdef Q_OS_WIN
        QSKIP("Die Windows-Fassung öffnet keine PDF-Dokumente (siehe dokument).");
#endif
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        QString foto = dokumente::tapete(art == QLatin1String("profil") ? QStringLiteral("Path") : QStringLiteral("Autumn"),
                                         QStringLiteral("1280x800"));
        QStringList optionen;
        if (art == QLatin1String("exif")) {
            // A copy, because exiftool rewrites the file in place and the wallpaper serves other
            // tests too.
            const QString gedreht = ordner.filePath(QStringLiteral("gedreht.jpg"));
            QVERIFY(QFile::copy(foto, gedreht));
            // The # makes exiftool take 6 as the stored number instead of a description in words.
            QVERIFY(dokumente::laeuft(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                                                   QStringLiteral("-Orientation#=6"), gedreht}));
            foto = gedreht;
            // Keeps the orientation tag from turning the page: the JPEG says "turn me", the page
            // shows the pixels as stored, and the page has to win.
            optionen = QStringList{QStringLiteral("--rotation=none")};
        } else if (art == QLatin1String("gedreht")) {
            optionen = QStringList{QStringLiteral("--rotation=90")};
        } else if (art == QLatin1String("rand")) {
            optionen = QStringList{QStringLiteral("--pagesize=A4")};
        } else if (art == QLatin1String("png")) {
            foto = ordner.filePath(QStringLiteral("foto.png"));
            vips::VImage::new_from_file(dokumente::tapete(QStringLiteral("Autumn"), QStringLiteral("1280x800")).toUtf8().constData())
                .pngsave(foto.toUtf8().constData());
        }
        QString pdf = dokumente::pdfAus(ordner, QStringLiteral("seite.pdf"), {foto}, optionen);
        // Lays a page of 200 × 100 points with a second photograph over the first one, so the JPEG
        // below no longer shows all that the page does.
        if (art == QLatin1String("zwei"))
            pdf = dokumente::ueberlagert(ordner, QStringLiteral("zwei.pdf"), pdf,
                                         dokumente::pdfAus(ordner, QStringLiteral("oben.pdf"),
                                                           {dokumente::tapete(QStringLiteral("Path"), QStringLiteral("640x480"))},
                                                           {QStringLiteral("--pagesize=200ptx100pt")}));
        QVERIFY(!pdf.isEmpty());
        const basis::ergebnis<std::vector<basis::ergebnis<QSize>>> blaetter = bildbibliothek::blaetterLesen(pdf);
        QVERIFY2(blaetter, qPrintable(blaetter.satz()));
        // The height follows from the page's own proportions, 640 × 1600 / 2560 = 400 for a
        // landscape photograph that fills its page; seitenbild refuses a size of other
        // proportions.
        const QSize ziel(640, int(std::lround(640.0 * blaetter->front()->height() / blaetter->front()->width())));

        const QByteArray roh = dokument::seitenbild(pdf, 0, ziel);
        if (jpeg) {
            QFile original(foto);
            QVERIFY(original.open(QIODevice::ReadOnly));
            // Byte for byte the source file, its metadata included, so nothing has been encoded a
            // second time.
            QVERIFY(roh == original.readAll());
        } else {
            QVERIFY(roh.isEmpty());
        }
        // Another page's proportions: not this page.
        QVERIFY(dokument::seitenbild(pdf, 0, QSize(ziel.height(), ziel.width())).isEmpty());

        const basis::ergebnis<bildbibliothek::skaliert> fenster = bildbibliothek::skalieren(pdf, QStringLiteral("pdfload"), ziel.width(), ziel.height(), 0, -1, nullptr, 0);
        // zeichnen draws the page in each case, whereas skalieren may decode the JPEG instead. In
        // the row "exif" a decoder that obeyed the tag would turn the picture and fail the
        // comparison below.
        const basis::ergebnis<QImage> gezeichnet = dokument::zeichnen(pdf, 0, ziel, 0, ziel.height());
        QVERIFY2(fenster && gezeichnet, qPrintable(fenster ? gezeichnet.satz() : fenster.satz()));
        QCOMPARE(fenster->bild.size(), ziel);
        const double db = psnr(fenster->bild, *gezeichnet);
        qInfo("%.1f dB against the page drawn", db);
        QVERIFY2(db >= 30, qPrintable(QString::number(db)));
        // Rows of the page alone are the same rows.
        const basis::ergebnis<bildbibliothek::skaliert> band = bildbibliothek::skalieren(pdf, QStringLiteral("pdfload"), ziel.width(), ziel.height(), 100, 200, nullptr, 0);
        QVERIFY(band);
        // Back to 40 dB, since the band and the whole page come from the same call and differ in
        // the rows asked for.
        QVERIFY(psnr(band->bild, fenster->bild.copy(0, 100, ziel.width(), 100)) >= 40);
    }

    // After an entry of the page tree that is no page, poppler's page numbers and qpdf's differ:
    // each page still shows its own photograph.
    void seitenbildNachFehlseite()
    {
#ifdef Q_OS_WIN
        QSKIP("Die Windows-Fassung öffnet keine PDF-Dokumente (siehe dokument).");
#endif
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        // One plain colour per page, so a single pixel tells which photograph was drawn.
        const QList<QColor> farben{Qt::red, Qt::green, Qt::blue};
        QList<QByteArray> jpegs;
        for (const QColor &f : farben)
            jpegs << alsJpeg(vips::VImage::black(64, 48, vips::VImage::option()->set("bands", 3))
                             + std::vector<double>{double(f.red()), double(f.green()), double(f.blue())});
        const QString pdf = dokumente::fotosMitFehlseite(ordner, QStringLiteral("drei.pdf"), jpegs, 64, 48);
        QVERIFY(!pdf.isEmpty());
        const basis::ergebnis<std::vector<basis::ergebnis<QSize>>> blaetter = bildbibliothek::blaetterLesen(pdf);
        QVERIFY2(blaetter, qPrintable(blaetter.satz()));
        // Four entries for three photographs: the one that is no page is counted too. The loop
        // asks for 0 to 2, where the photographs are.
        QCOMPARE(blaetter->size(), std::size_t(4));
        for (int n = 0; n < 3; ++n) {
            const basis::ergebnis<bildbibliothek::skaliert> b = bildbibliothek::skalieren(pdf, QStringLiteral("pdfload"), 64, 48, 0, -1, nullptr, n);
            QVERIFY2(b, qPrintable(b.satz()));
            const QColor c = b->bild.pixelColor(32, 24);
            const QColor soll = farben[n];
            // The differences of the three channels are added up. JPEG loss stays below 30, while
            // a neighbouring page would give 255 + 255 = 510 for red against green.
            QVERIFY2(std::abs(c.red() - soll.red()) + std::abs(c.green() - soll.green()) + std::abs(c.blue() - soll.blue()) < 30,
                     qPrintable(QStringLiteral("Seite %1: %2").arg(n + 1).arg(c.name())));
        }
        // The differing page numbers do not stop page 0 from handing over its JPEG.
        QVERIFY(!dokument::seitenbild(pdf, 0, QSize(64, 48)).isEmpty());
    }

    // Documents that give no page: each named in German, none with the library's words.
    void dokumentOhneSeite_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("satz");
        QTest::newRow("Kennwort") << "kennwort" << "Das PDF-Dokument ist mit einem Kennwort geschützt";
        QTest::newRow("keine Seiten") << "leer" << "Das PDF-Dokument enthält keine lesbare Seite.";
        QTest::newRow("abgeschnitten") << "kaputt" << "Das PDF-Dokument enthält keine lesbare Seite.";
    }

    void dokumentOhneSeite()
    {
        QFETCH(QString, art);
        QFETCH(QString, satz);
#ifdef Q_OS_WIN
        QSKIP("Die Windows-Fassung öffnet keine PDF-Dokumente (siehe dokument).");
#endif
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        QString pdf;
        if (art == QLatin1String("leer")) {
            pdf = dokumente::ohneSeiten(ordner, QStringLiteral("leer.pdf"));
        } else {
            // The starting point for two rows: a sound document that is then either given a
            // password or cut short.
            pdf = dokumente::pdfAus(ordner, QStringLiteral("a.pdf"), {dokumente::tapete(QStringLiteral("Autumn"), QStringLiteral("640x480"))});
            if (art == QLatin1String("kennwort")) {
                pdf = dokumente::mitKennwort(ordner, QStringLiteral("geheim.pdf"), pdf);
            } else {
                QFile datei(pdf);
                QVERIFY(datei.open(QIODevice::ReadWrite));
                // A PDF keeps the table that locates its objects at the end, so a third of the
                // file has lost the way to its pages.
                datei.resize(datei.size() / 3);
            }
        }
        QVERIFY(!pdf.isEmpty());
        const basis::ergebnis<std::vector<basis::ergebnis<QSize>>> blaetter = bildbibliothek::blaetterLesen(pdf);
        QVERIFY(!blaetter);
        // Compared by its beginning, as the sentence about the password may go on after the tested
        // part.
        QVERIFY2(blaetter.satz().startsWith(satz), qPrintable(blaetter.satz()));
    }
};

QTEST_MAIN(test_bildbibliothek)
#include "test_bildbibliothek.moc"
