// The decoder as the window uses it: shrink-on-load must look like a full Lanczos3 resample,
// pictures come out upright, and a truncated file shows what can be decoded.
#include "bild/bildbibliothek.h"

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

QByteArray alsJpeg(vips::VImage bild)
{
    void *speicher = nullptr;
    size_t laenge = 0;
    bild.write_to_buffer(".jpg", &speicher, &laenge, vips::VImage::option()->set("Q", 90));
    QByteArray bytes(static_cast<const char *>(speicher), qsizetype(laenge));
    g_free(speicher);
    return bytes;
}

double psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    double summe = 0;
    for (int zeile = 0; zeile < x.height(); ++zeile) {
        const uchar *p = x.constScanLine(zeile), *q = y.constScanLine(zeile);
        for (int i = 0; i < x.width() * 3; ++i)
            summe += double(p[i] - q[i]) * double(p[i] - q[i]);
    }
    const double mse = summe / (double(x.width()) * x.height() * 3);
    return 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

class test_bildbibliothek : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { bildbibliothek::sicherstellen(); }

    void wieEinVollerLanczos()
    {
        // Large enough that the decoder shrinks while loading (by 2 here) before Lanczos3 does the rest.
        const QByteArray jpeg = alsJpeg(fotoAehnlich(6000, 4000));
        const int breite = 1344, hoehe = 896;
        const bildbibliothek::ergebnis schnell = bildbibliothek::skalieren(jpeg, breite, hoehe);
        QVERIFY2(!schnell.bild.isNull(), qPrintable(schnell.fehler));
        QCOMPARE(schnell.bild.size(), QSize(breite, hoehe));

        vips::VImage voll = vips::VImage::new_from_buffer(jpeg.constData(), size_t(jpeg.size()), "");
        voll = voll.resize(double(breite) / voll.width(), vips::VImage::option()
                               ->set("vscale", double(hoehe) / voll.height())
                               ->set("kernel", VIPS_KERNEL_LANCZOS3));
        size_t laenge = 0;
        void *speicher = voll.write_to_memory(&laenge);
        const QImage referenz(static_cast<const uchar *>(speicher), breite, hoehe, breite * 3, QImage::Format_RGB888);
        const double db = psnr(schnell.bild, referenz);
        g_free(speicher);
        qInfo("PSNR against a full Lanczos3: %.1f dB", db);
        QVERIFY2(db >= 38.0, qPrintable(QStringLiteral("PSNR %1 dB").arg(db)));
    }

    // Orientation 6: stored lying on its side, shown upright; the red left edge ends up on top.
    void exifAufrecht()
    {
        vips::VImage x = vips::VImage::xyz(300, 200);
        vips::VImage rot = (x[0] < 30).ifthenelse(std::vector<double>{255, 0, 0}, std::vector<double>{255, 255, 255});
        rot = rot.cast(VIPS_FORMAT_UCHAR).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        rot.set(VIPS_META_ORIENTATION, 6);
        const QByteArray jpeg = alsJpeg(rot);

        QCOMPARE(bildbibliothek::kopfLesen(jpeg).groesse, QSize(200, 300));
        const QImage bild = bildbibliothek::skalieren(jpeg, 100, 150).bild;
        QCOMPARE(bild.size(), QSize(100, 150));
        QVERIFY(bild.pixelColor(50, 3).green() < 80);    // red band along the top
        QVERIFY(bild.pixelColor(50, 140).green() > 200); // white below
    }

    void abgeschnittenZeigtDenAnfang()
    {
        QByteArray jpeg = alsJpeg(fotoAehnlich(800, 600));
        jpeg.truncate(jpeg.size() / 2);
        const bildbibliothek::kopf kopf = bildbibliothek::kopfLesen(jpeg);
        QCOMPARE(kopf.groesse, QSize(800, 600));
        const bildbibliothek::ergebnis e = bildbibliothek::skalieren(jpeg, 400, 300);
        QVERIFY2(!e.bild.isNull(), qPrintable(e.fehler));
        QVERIFY(e.unvollstaendig);
        QCOMPARE(e.bild.size(), QSize(400, 300));
        QVERIFY(!bildbibliothek::skalieren(alsJpeg(fotoAehnlich(80, 60)), 40, 30).unvollstaendig);
    }

    // A band of rows from the file is exactly those rows of the whole resample, whatever the
    // file's name: one beyond the ANSI code pages reaches libvips on Windows too.
    void bandWieGanz_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ASCII") << QStringLiteral("hoch.jpg");
        QTest::newRow("Łódź") << QStringLiteral("Müller Łódź 東京.jpg");
    }
    void bandWieGanz()
    {
        QFETCH(QString, name);
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QByteArray jpeg = alsJpeg(fotoAehnlich(2000, 3000));
        const QString pfad = ordner.filePath(name);
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.write(jpeg);
        datei.close();
        QCOMPARE(bildbibliothek::kopfLesen(pfad, jpeg.left(bildbibliothek::anfangsbytes)).groesse, QSize(2000, 3000));
        const QImage ganz = bildbibliothek::skalieren(jpeg, 400, 600).bild;
        const bildbibliothek::ergebnis band = bildbibliothek::skalieren(pfad, 400, 600, 200, 400);
        QVERIFY2(!band.bild.isNull(), qPrintable(band.fehler));
        QCOMPARE(band.bild.size(), QSize(400, 200));
        QCOMPARE(band.bild, ganz.copy(0, 200, 400, 200));
    }

    // A decode that is no longer wanted stops early instead of running to its end.
    void abbruch()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QString pfad = ordner.filePath(QStringLiteral("gross.png"));
        vips::VImage x = vips::VImage::xyz(8000, 8000);
        (x[0] % 256).bandjoin(x[1] % 256).bandjoin(90).cast(VIPS_FORMAT_UCHAR)
            .pngsave(QFile::encodeName(pfad).constData(), vips::VImage::option()->set("compression", 1));
        std::atomic<bool> halt = false;
        std::thread anhalten([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            halt = true;
        });
        const bildbibliothek::ergebnis e = bildbibliothek::skalieren(pfad, 1344, 1344, 0, -1, &halt);
        anhalten.join();
        QVERIFY(e.bild.isNull());
        QCOMPARE(e.fehler, QStringLiteral("abgebrochen"));
        QVERIFY(!bildbibliothek::skalieren(pfad, 200, 200).bild.isNull()); // the same file, not stopped
    }

    void keinBild()
    {
        QVERIFY(!bildbibliothek::kopfLesen(QByteArray("kein Bild, nur Text")).groesse.isValid());
        QVERIFY(!bildbibliothek::kopfLesen(QByteArray()).groesse.isValid());
        QVERIFY(bildbibliothek::skalieren(QByteArray("kein Bild"), 10, 10).bild.isNull());
    }
};

QTEST_MAIN(test_bildbibliothek)
#include "test_bildbibliothek.moc"
