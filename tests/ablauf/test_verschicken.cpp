// The page to send, written from a real page by the real writer: the same points and recordings,
// each photo at most 2560 pixels on its longer side (never enlarged), JPEG at ≥ 40 dB against a
// full Lanczos3 resample of the original at that size, PNG only where it is transparent, and
// nothing exiftool can read of GPS, Artist, Make or Model. The notice of a save names a page too
// large for e-mail and photos that carry a location or a person's name.
#include "audiotest.h"
#include "bilddatei.h"
#include "datei.h"
#include "dokumente.h"
#include "lanczos3.h"
#include "vipsbild.h"

#include "ablauf/speichern.h"
#include "ablauf/verschicken.h"
#include "bild/bildbibliothek.h"
#include "bild/fotoladen.h"
#include "erhalt/wiederherstellung.h"
#include "modell/sitzung.h"
#include "seite/fotoformat.h"
#include "ton/konverter.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <vips/vips8>

using namespace ablauf;

using namespace std::chrono_literals;

namespace {

// What exiftool finds of the given tags in a file, as "Tag: Wert" lines.
QString exiftool(const QString &pfad)
{
    QProcess p;
    p.start(QStringLiteral("exiftool"), {QStringLiteral("-s"), QStringLiteral("-GPS:all"), QStringLiteral("-Artist"),
                                         QStringLiteral("-Make"), QStringLiteral("-Model"), pfad});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The original picture as libvips reads it, upright, three sRGB bands.
vips::VImage original(const QString &pfad)
{
    vips::VImage b = vips::VImage::new_from_file(pfad.toUtf8().constData()).autorot();
    return b.bands() == 4 ? b.extract_band(0, vips::VImage::option()->set("n", 3)) : b;
}

} // namespace

class test_verschicken : public QObject
{
    Q_OBJECT

    QTemporaryDir ordner;
    QString gross, tapete, durchsichtig, pdf, bmp, seite;
    QByteArray mp3a, mp3b;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(ordner.isValid());
        bild::bildbibliothek::sicherstellen();
        // A phone-like photo larger than 2560, with a location, an owner and a camera in its EXIF.
        gross = ordner.filePath(QStringLiteral("telefon.jpg"));
        fotoAehnlich(4000, 3000, 6).jpegsave(gross.toUtf8().constData(), vips::VImage::option()->set("Q", 92));
        QVERIFY(dokumente::laeuft(QStringLiteral("exiftool"),
                                  {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-GPSLatitude=48.137"),
                                   QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude=11.575"), QStringLiteral("-GPSLongitudeRef=E"),
                                   QStringLiteral("-Artist=Erika Mustermann"), QStringLiteral("-Make=Telefonbauer"), QStringLiteral("-Model=T 22"),
                                   gross}));
        QVERIFY(exiftool(gross).contains(QLatin1String("Artist")));
        // A real photograph at 2560 × 1600 already: re-encoded, not resampled.
        tapete = dokumente::tapete(QStringLiteral("BytheWater"), QStringLiteral("2560x1600"));
        // Transparent: stays PNG.
        durchsichtig = ordner.filePath(QStringLiteral("logo.png"));
        const vips::VImage x = vips::VImage::xyz(600, 400);
        fotoAehnlich(600, 400, 6).bandjoin(((x[0] % 100) < 30).ifthenelse(0, 255).cast(VIPS_FORMAT_UCHAR))
            .pngsave(durchsichtig.toUtf8().constData());
        pdf = dokumente::pdfAus(ordner, QStringLiteral("aufsatz.pdf"), {dokumente::tapete(QStringLiteral("Path"), QStringLiteral("1280x800"))});
        QVERIFY(!pdf.isEmpty());
        bmp = ordner.filePath(QStringLiteral("alt.bmp"));
        QVERIFY(QImage::fromData(vipsKodiert(fotoAehnlich(300, 200, 6), ".png")).save(bmp, "BMP"));

        for (auto [hz, mp3] : {std::pair{440.0, &mp3a}, std::pair{660.0, &mp3b}}) {
            const basis::ergebnis<QByteArray> k = ton::alsMp3(ton::klang{audiotest::sinus(hz, 0.8)}, QString(), 30s);
            QVERIFY2(k, qPrintable(k.satz()));
            *mp3 = *k;
        }
        std::vector<modell::fotoliste::unbrauchbar> fehler;
        const modell::fotoliste f = bild::fotolisteLaden({gross, tapete, durchsichtig, pdf, bmp}, &fehler);
        QVERIFY(fehler.empty());
        seite = ordner.filePath(QStringLiteral("feedback.html"));
        const std::vector<seite::seitenpunkt> punkte{
            {{0, 0.25, 0.5, modell::rotDunkel}, mp3a},
            {{3, 0.75, 1.0 / 3, modell::gruenDunkel}, mp3b},
        };
        QVERIFY(seiteSpeichern(seite, seite::seitenfotos(f), punkte, seite::zeilenende::lf));
    }

    void versandseite()
    {
        const QString ziel = ordner.filePath(QStringLiteral("klein.html"));
        const basis::ergebnis<seitegespeichert> e = seiteVerschicken(seite, ziel);
        QVERIFY2(e, qPrintable(e.satz()));
        QVERIFY(QFileInfo(ziel).size() < QFileInfo(seite).size());
        qInfo("page %.1f MB, to send %.1f MB", QFileInfo(seite).size() / 1e6, QFileInfo(ziel).size() / 1e6);

        // The same points and recordings on the same photos; the page reads as intact.
        const basis::ergebnis<erhalt::geoeffnetequelle> alt = erhalt::quelleOeffnen(seite);
        const basis::ergebnis<erhalt::geoeffnetequelle> neu = erhalt::quelleOeffnen(ziel);
        QVERIFY(alt && neu);
        QVERIFY2(neu->schaden.isEmpty(), qPrintable(neu->schaden));
        QCOMPARE(neu->fotos.size(), alt->fotos.size());
        QCOMPARE(neu->punkte.size(), size_t(2));
        for (std::size_t i = 0; i < 2; ++i) {
            QCOMPARE(neu->punkte[i].fotonummer, alt->punkte[i].fotonummer);
            QCOMPARE(neu->punkte[i].horizontal, alt->punkte[i].horizontal);
            QCOMPARE(neu->punkte[i].vertikal, alt->punkte[i].vertikal);
            QCOMPARE(neu->punkte[i].farbe, alt->punkte[i].farbe);
            QCOMPARE(neu->punkte[i].mp3, alt->punkte[i].mp3);
        }

        // Each photo: its size, its format, its fidelity, and no metadata.
        const QList<QSize> groessen{{2560, 1920}, {2560, 1600}, {600, 400}, {2560, 1600}, {300, 200}};
        const QStringList typen{"image/jpeg", "image/jpeg", "image/png", "image/jpeg", "image/jpeg"};
        for (std::size_t k = 0; k < neu->fotos.size(); ++k) {
            const modell::foto &f = neu->fotos[k];
            QCOMPARE(f.pixel, groessen[qsizetype(k)]);
            QCOMPARE(f.medientyp, typen[qsizetype(k)]);
            const basis::ergebnis<QByteArray> bytes = f.bytes.lesen();
            QVERIFY(bytes);
            const QString datei = ordner.filePath(QStringLiteral("foto%1").arg(k));
            QVERIFY(schreibenNach(datei, *bytes));
            const QString gefunden = exiftool(datei);
            QVERIFY2(gefunden.isEmpty(), qPrintable(QStringLiteral("Foto %1: %2").arg(k + 1).arg(gefunden)));
            if (f.medientyp != QLatin1String("image/jpeg") || k == 3)
                continue; // the PDF's page is drawn by poppler: its own rendering, not a resample
            // The BMP's pixels as Qt reads them; the others as libvips does.
            QByteArray bmpAlsPng;
            QBuffer puffer(&bmpAlsPng);
            if (k == 4)
                QVERIFY(puffer.open(QIODevice::WriteOnly) && QImage(bmp).convertToFormat(QImage::Format_RGB888).save(&puffer, "PNG"));
            const vips::VImage ref = k == 4 ? vips::VImage::new_from_buffer(bmpAlsPng.constData(), size_t(bmpAlsPng.size()), "")
                                            : original(k == 0 ? gross : tapete);
            const double db = psnr(QImage::fromData(*bytes), pruefbild::lanczos3(ref, f.pixel));
            qInfo("Foto %d: %.1f dB against a full Lanczos3 at %dx%d, %.0f KB", int(k + 1), db, f.pixel.width(), f.pixel.height(),
                  bytes->size() / 1024.0);
            QVERIFY2(db >= 40, qPrintable(QStringLiteral("Foto %1: %2 dB").arg(k + 1).arg(db)));
        }
    }

    // The notice of a save: a page over 20 MB, a photo with a location, one with a person's name.
    void hinweis()
    {
        const modell::fotoliste f = bild::fotolisteLaden({tapete, gross}, nullptr);
        QCOMPARE(versandhinweis(seite, 1000000, bild::fotolisteLaden({tapete}, nullptr)), QString());
        QCOMPARE(versandhinweis(seite, 1000000, f),
                 QStringLiteral("Foto 2 verrät den Ort der Aufnahme und den Namen einer Person. „Zum Verschicken "
                                "speichern“ (Taste v) macht daraus eine Seite ohne Ortsangaben und Namen."));
        // What a save of the session (key s) hands to the notice.
        modell::sitzung s;
        s.f = bild::fotolisteLaden({tapete, gross}, nullptr);
        const basis::ergebnis<seitegespeichert> e = speichern(s, ordner.filePath(QStringLiteral("s.html")), QString());
        QVERIFY2(e, qPrintable(e.satz()));
        QCOMPARE(e->versand, versandhinweis(QString(), 0, f));
        QVERIFY(e->hinweis.isEmpty());
        QCOMPARE(versandhinweis(ordner.filePath(QStringLiteral("feedback.html")), 101000000, bild::fotolisteLaden({tapete}, nullptr)),
                 QStringLiteral("„feedback.html“ ist 101 MB groß – zu groß für die meisten E-Mails. „Zum Verschicken speichern“ "
                                "(Taste v) macht daraus eine Seite mit kleineren Fotos."));
    }

    // What cannot be sent: no page, the page itself as its target.
    void keineSeite()
    {
        const basis::ergebnis<seitegespeichert> bild = seiteVerschicken(tapete, ordner.filePath(QStringLiteral("x.html")));
        QVERIFY(!bild);
        QVERIFY2(bild.satz().contains(QLatin1String("ist keine Feedback-Seite von Klangmal")), qPrintable(bild.satz()));
        const basis::ergebnis<seitegespeichert> selbst = seiteVerschicken(seite, seite);
        QVERIFY(!selbst);
        QVERIFY(selbst.satz().contains(QStringLiteral("würde sich selbst überschreiben")));
        QCOMPARE(versandname(QStringLiteral("/a/b/Aufsatz 3.html")), QStringLiteral("/a/b/Aufsatz 3-klein.html"));
        QCOMPARE(versandname(QStringLiteral("feedback.html")), QStringLiteral("feedback-klein.html"));
    }
};

QTEST_GUILESS_MAIN(test_verschicken)
#include "test_verschicken.moc"
