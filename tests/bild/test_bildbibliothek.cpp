// The decoder as the window uses it: shrink-on-load and enlargement must look like a full Lanczos3
// resample, pictures come out upright, and a truncated file shows what can be decoded.
#include "bild/bildbibliothek.h"
#include "bilddatei.h"
#include "lanczos3.h"
#include "vipsbild.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vips/vips8>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// A photo-like picture: colour gradients, a few sharp edges and fine noise.
vips::VImage fotoAehnlich(int breite, int hoehe)
{
    vips::VImage x = vips::VImage::xyz(breite, hoehe);
    vips::VImage r = x[0] * (255.0 / breite);
    vips::VImage g = x[1] * (255.0 / hoehe);
    vips::VImage b = ((x[0] / 97) % 2) * 160 + 40;
    vips::VImage rausch = vips::VImage::gaussnoise(breite, hoehe, vips::VImage::option()->set("sigma", 10.0));
    return (r.bandjoin(g).bandjoin(b) + rausch).cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

QByteArray alsJpeg(const vips::VImage &bild)
{
    return vipsKodiert(bild, ".jpg", vips::VImage::option()->set("Q", 90));
}

QByteArray alsPng(const vips::VImage &bild)
{
    return vipsKodiert(bild, ".png");
}

} // namespace

class test_bildbibliothek : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { bildbibliothek::sicherstellen(); }

    // Reduced (large enough that the decoder shrinks while loading, by 2 here, before Lanczos3
    // does the rest), enlarged, and enlarged on one axis while reduced on the other.
    void wieEinVollerLanczos_data()
    {
        QTest::addColumn<QSize>("quelle");
        QTest::addColumn<QSize>("ziel");
        QTest::addColumn<bool>("png");
        QTest::newRow("verkleinert") << QSize(6000, 4000) << QSize(1344, 896) << false;
        QTest::newRow("vergrößert 2,24×") << QSize(600, 800) << QSize(1344, 1792) << true;
        QTest::newRow("vergrößert 3×") << QSize(448, 300) << QSize(1344, 899) << false;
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
        const ergebnis<bildbibliothek::skaliert> e = bildbibliothek::skalieren(bytes, ziel.width(), ziel.height());
        QVERIFY2(e, qPrintable(e.satz()));
        QCOMPARE(e->bild.size(), ziel);
        const QImage referenz = pruefbild::lanczos3(vips::VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), ""), ziel);
        const double db = psnr(e->bild, referenz);
        qInfo("PSNR against a full Lanczos3: %.1f dB", db);
        QVERIFY2(db >= 40.0, qPrintable(QStringLiteral("PSNR %1 dB").arg(db)));
    }

    // A picture with transparency comes out premultiplied, as the painter draws it: enlarged, its
    // colour and its coverage each match a Lanczos3 resample of the premultiplied picture, hard
    // transparent holes included.
    void durchsichtigVergroessert()
    {
        const QSize ziel(1344, 896);
        const vips::VImage x = vips::VImage::xyz(300, 200);
        const vips::VImage deckung = ((x[0] % 60) < 12).ifthenelse(0, x[1] * (255.0 / 199)).cast(VIPS_FORMAT_UCHAR);
        const QByteArray png = alsPng(fotoAehnlich(300, 200).bandjoin(deckung));
        const ergebnis<bildbibliothek::skaliert> e = bildbibliothek::skalieren(png, ziel.width(), ziel.height());
        QVERIFY2(e, qPrintable(e.satz()));
        QCOMPARE(e->bild.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(e->bild.size(), ziel);

        // The bytes as they are, 0xAARRGGBB premultiplied, split into colour and coverage.
        QImage farbe(ziel, QImage::Format_RGB888), abdeckung(ziel, QImage::Format_RGB888);
        for (int y = 0; y < ziel.height(); ++y) {
            const QRgb *p = reinterpret_cast<const QRgb *>(e->bild.constScanLine(y));
            uchar *f = farbe.scanLine(y), *a = abdeckung.scanLine(y);
            for (int i = 0; i < ziel.width(); ++i) {
                f[3 * i] = uchar(qRed(p[i]));
                f[3 * i + 1] = uchar(qGreen(p[i]));
                f[3 * i + 2] = uchar(qBlue(p[i]));
                a[3 * i] = a[3 * i + 1] = a[3 * i + 2] = uchar(qAlpha(p[i]));
            }
        }
        const vips::VImage geladen = vips::VImage::new_from_buffer(png.constData(), size_t(png.size()), "");
        const vips::VImage a = geladen[3];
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
        vips::VImage rot = (x[0] < 30).ifthenelse(std::vector<double>{255, 0, 0}, std::vector<double>{255, 255, 255});
        rot = rot.cast(VIPS_FORMAT_UCHAR).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        rot.set(VIPS_META_ORIENTATION, 6);
        const QByteArray jpeg = alsJpeg(rot);

        QCOMPARE(bildbibliothek::kopfLesen(jpeg)->groesse, QSize(200, 300));
        for (const QSize ziel : {QSize(100, 150), QSize(400, 600)}) { // reduced and enlarged
            const QImage bild = bildbibliothek::skalieren(jpeg, ziel.width(), ziel.height())->bild;
            QCOMPARE(bild.size(), ziel);
            const int y = ziel.height() / 50;
            QVERIFY(bild.pixelColor(ziel.width() / 2, y).green() < 80);                   // red band along the top
            QVERIFY(bild.pixelColor(ziel.width() / 2, ziel.height() - 10).green() > 200); // white below
        }
    }

    void abgeschnittenZeigtDenAnfang()
    {
        QByteArray jpeg = alsJpeg(fotoAehnlich(800, 600));
        jpeg.truncate(jpeg.size() / 2);
        const ergebnis<bildbibliothek::kopf> kopf = bildbibliothek::kopfLesen(jpeg);
        QVERIFY2(kopf, qPrintable(kopf.satz()));
        QCOMPARE(kopf->groesse, QSize(800, 600));
        for (const QSize ziel : {QSize(400, 300), QSize(1600, 1200)}) { // reduced and enlarged
            const ergebnis<bildbibliothek::skaliert> e = bildbibliothek::skalieren(jpeg, ziel.width(), ziel.height());
            QVERIFY2(e, qPrintable(e.satz()));
            QVERIFY(e->unvollstaendig);
            QCOMPARE(e->bild.size(), ziel);
        }
        QVERIFY(!bildbibliothek::skalieren(alsJpeg(fotoAehnlich(80, 60)), 40, 30)->unvollstaendig);
    }

    // A band of rows from the file is exactly those rows of the whole resample, reduced or enlarged
    // (the band's rows near an edge, too), whatever the file's name: one beyond the ANSI code pages
    // reaches libvips on Windows too.
    void bandWieGanz_data()
    {
        QTest::addColumn<QSize>("quelle");
        QTest::addColumn<int>("von");
        QTest::addColumn<int>("bis");
        QTest::addColumn<QString>("name");
        const QString hoch = QStringLiteral("hoch.jpg");
        QTest::newRow("verkleinert") << QSize(2000, 3000) << 200 << 400 << hoch;
        QTest::newRow("vergrößert") << QSize(130, 195) << 200 << 400 << hoch;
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
        datei.close();
        const ergebnis<bildbibliothek::kopf> k = bildbibliothek::kopfLesen(pfad, jpeg.left(bildbibliothek::anfangsbytes));
        QVERIFY2(k, qPrintable(k.satz()));
        QCOMPARE(k->groesse, quelle);
        const QImage ganz = bildbibliothek::skalieren(jpeg, 400, 600)->bild;
        const ergebnis<bildbibliothek::skaliert> band = bildbibliothek::skalieren(pfad, 400, 600, von, bis);
        QVERIFY2(band, qPrintable(band.satz()));
        QCOMPARE(band->bild.size(), QSize(400, bis - von));
        QCOMPARE(band->bild, ganz.copy(0, von, 400, bis - von));
    }

    // A decode that is no longer wanted stops early instead of running to its end, while the
    // decoder reduces as while it enlarges.
    void abbruch_data()
    {
        QTest::addColumn<int>("quelle");
        QTest::addColumn<int>("ziel");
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
        vips::VImage x = vips::VImage::xyz(quelle, quelle);
        (x[0] % 256).bandjoin(x[1] % 256).bandjoin(90).cast(VIPS_FORMAT_UCHAR)
            .pngsave(QFile::encodeName(pfad).constData(), vips::VImage::option()->set("compression", 1));
        std::atomic<bool> halt = false;
        std::thread anhalten([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            halt = true;
        });
        const ergebnis<bildbibliothek::skaliert> e = bildbibliothek::skalieren(pfad, ziel, ziel, 0, -1, &halt);
        anhalten.join();
        QVERIFY(!e);
        QCOMPARE(e.art(), fehlschlag::art::abgebrochen);
        QVERIFY(bildbibliothek::skalieren(pfad, 200, 200)); // the same file, not stopped
    }

    void keinBild()
    {
        QVERIFY(!bildbibliothek::kopfLesen(QByteArray("kein Bild, nur Text")));
        QVERIFY(!bildbibliothek::kopfLesen(QByteArray()));
        QVERIFY(!bildbibliothek::skalieren(QByteArray("kein Bild"), 10, 10));
    }
};

QTEST_MAIN(test_bildbibliothek)
#include "test_bildbibliothek.moc"
