// Photo records from real files: media type, data URL of the file's own bytes, upright size,
// and the report of files that cannot be used.
#include "bild/fotoladen.h"
#include "modell/fotoliste.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// 2 × 1 pixels, red and blue; 70 bytes, so its Base64 ends in "==".
const QByteArray kleinesPng = QByteArray::fromHex(
    "89504e470d0a1a0a0000000d49484452000000020000000108020000007b40e8dd0000000d49444154"
    "78da63f8cf0004ff01070001ff3d7d8c490000000049454e44ae426082");

QImage bild(int breite, int hoehe)
{
    QImage b(breite, hoehe, QImage::Format_RGB32);
    b.fill(Qt::darkCyan);
    for (int x = 0; x < breite / 2; ++x)
        b.setPixelColor(x, 0, Qt::yellow);
    return b;
}

QByteArray kodiert(const QImage &b, const char *format)
{
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    if (!b.save(&puffer, format))
        qFatal("%s lässt sich nicht schreiben", format);
    return bytes;
}

// A JPEG with an EXIF segment that holds nothing but the orientation tag, inserted after SOI.
QByteArray mitOrientierung(const QByteArray &jpeg, int orientierung)
{
    QByteArray exif("\xff\xe1\x00\x22" "Exif\0\0" "MM\x00\x2a\x00\x00\x00\x08" "\x00\x01"
                    "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00" "\x00\x00\x00\x00", 36);
    exif[4 + 6 + 8 + 2 + 9] = char(orientierung);
    return jpeg.left(2) + exif + jpeg.mid(2);
}

void schreiben(const QString &pfad, const QByteArray &bytes)
{
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    QCOMPARE(datei.write(bytes), bytes.size());
}

} // namespace

class test_foto : public QObject
{
    Q_OBJECT
    QTemporaryDir ordner;
    QString pfad(const QString &name) const { return ordner.filePath(name); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(ordner.isValid()); }

    void medientyp_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("medientyp");
        QTest::newRow("png") << "a.png" << QByteArray("PNG") << "image/png";
        QTest::newRow("jpg") << "b.jpg" << QByteArray("JPG") << "image/jpeg";
        QTest::newRow("jpeg") << "c.jpeg" << QByteArray("JPG") << "image/jpeg";
        QTest::newRow("JPG groß") << "D.JPG" << QByteArray("JPG") << "image/jpeg";
        QTest::newRow("Name geht vor Inhalt") << "e.jpg" << QByteArray("PNG") << "image/jpeg";
        QTest::newRow("ohne Endung") << "f" << QByteArray("PNG") << "image/png";
        QTest::newRow("unbekannte Endung") << "g.xyzbild" << QByteArray("JPG") << "image/jpeg";
    }
    void medientyp()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        const QByteArray bytes = kodiert(bild(30, 20), format.constData());
        schreiben(pfad(name), bytes);

        const fotoergebnis e = fotoLaden(pfad(name));
        QVERIFY2(e.fehler.isEmpty(), qPrintable(e.fehler));
        QTEST(e.f.medientyp, "medientyp");
        QCOMPARE(e.f.pixel, QSize(30, 20));
        QCOMPARE(e.f.bytes, bytes);
        const QByteArray url = e.f.dataurl();
        QVERIFY(url.startsWith(e.f.dataurlKopf()));
        QCOMPARE(QByteArray::fromBase64(url.mid(e.f.dataurlKopf().size())), bytes);
    }

    // The page carries the file exactly as stored, never a re-encoding.
    void dataurlDerDateibytes()
    {
        schreiben(pfad("klein.png"), kleinesPng);
        const fotoergebnis e = fotoLaden(pfad("klein.png"));
        QVERIFY2(e.fehler.isEmpty(), qPrintable(e.fehler));
        QCOMPARE(e.f.pixel, QSize(2, 1));
        QCOMPARE(e.f.dataurlKopf(), QByteArray("data:image/png;base64,"));
        QCOMPARE(e.f.dataurl(), QByteArray("data:image/png;base64,"
                                           "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAADUlEQVR42mP4zwAE/wEHAAH/PX2MSQAAAABJRU5ErkJggg=="));
    }

    void aufrecht_data()
    {
        QTest::addColumn<int>("orientierung");
        QTest::addColumn<QSize>("pixel");
        QTest::addColumn<int>("anzeigehoch");
        QTest::newRow("1 wie gespeichert") << 1 << QSize(40, 20) << 672;
        QTest::newRow("3 auf dem Kopf") << 3 << QSize(40, 20) << 672;
        QTest::newRow("6 rechts gedreht") << 6 << QSize(20, 40) << 2688;
        QTest::newRow("8 links gedreht") << 8 << QSize(20, 40) << 2688;
    }
    void aufrecht()
    {
        QFETCH(int, orientierung);
        const QByteArray jpeg = mitOrientierung(kodiert(bild(40, 20), "JPG"), orientierung);
        const QString name = pfad(QStringLiteral("exif%1.jpg").arg(orientierung));
        schreiben(name, jpeg);
        fotoergebnis e = fotoLaden(name);
        QVERIFY2(e.fehler.isEmpty(), qPrintable(e.fehler));
        QTEST(e.f.pixel, "pixel");
        QCOMPARE(e.f.bytes, jpeg); // the page gets the file with its EXIF, the browser turns it
        e.f.anzeigen(1344);
        QTEST(e.f.anzeigehoch, "anzeigehoch");
    }

    void unbrauchbar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("grund");
        QTest::newRow("fehlt") << "fehlt.png" << "Die Datei gibt es nicht.";
        QTest::newRow("Ordner") << "ordner.png" << "Das ist ein Ordner, kein Bild.";
        QTest::newRow("0 Bytes") << "leer.png" << "Die Datei ist leer.";
        QTest::newRow("kein Bild") << "text.png" << "Die Datei ist kein lesbares Bild.";
        QTest::newRow("abgeschnitten") << "halb.png" << "Die Datei ist kein lesbares Bild.";
#ifdef Q_OS_UNIX
        QTest::newRow("Pipe") << "pipe.png" << "Das ist keine gewöhnliche Datei.";
#endif
    }
    void unbrauchbar()
    {
        QFETCH(QString, name);
        const fotoergebnis e = fotoLaden(pfad(name));
        QTEST(e.fehler, "grund");
        QCOMPARE(e.f.datei, pfad(name));
    }

    // Usable photos keep their order and their words; every other file is reported with its reason.
    void listeUndMeldung()
    {
        schreiben(pfad("eins.png"), kleinesPng);
        schreiben(pfad("zwei.jpg"), kodiert(bild(30, 20), "JPG"));
        const QStringList woerter{pfad("eins.png"), pfad("fehlt.png"), pfad("ordner.png"), pfad("zwei.jpg"),
                                  pfad("leer.png"), pfad("text.png")};
        std::vector<fotoliste::unbrauchbar> fehler;
        const fotoliste f = fotolisteLaden(woerter, &fehler);

        QCOMPARE(f.foto.size(), size_t(2));
        QCOMPARE(f.foto[0].datei, pfad("eins.png"));
        QCOMPARE(f.foto[1].datei, pfad("zwei.jpg"));
        QCOMPARE(f.argumente, QStringList({pfad("eins.png"), pfad("zwei.jpg")}));

        QCOMPARE(fehler.size(), size_t(4));
        const QStringList namen{"fehlt.png", "ordner.png", "leer.png", "text.png"};
        const QStringList gruende{"Die Datei gibt es nicht.", "Das ist ein Ordner, kein Bild.", "Die Datei ist leer.",
                                  "Die Datei ist kein lesbares Bild."};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(fehler[size_t(i)].datei, pfad(namen[i]));
            QCOMPARE(fehler[size_t(i)].grund, gruende[i]);
        }

        QCOMPARE(fotoliste::meldung(fehler, false),
                 QStringLiteral("Diese Dateien kann Klangmal nicht als Bild öffnen:\n")
                     + "\n• " + pfad("fehlt.png") + ": Die Datei gibt es nicht."
                     + "\n• " + pfad("ordner.png") + ": Das ist ein Ordner, kein Bild."
                     + "\n• " + pfad("leer.png") + ": Die Datei ist leer."
                     + "\n• " + pfad("text.png") + ": Die Datei ist kein lesbares Bild."
                     + "\n\nDie übrigen Bilder werden geöffnet.");
        const QString einzeln = fotoliste::meldung({fehler[0]}, true);
        QVERIFY2(einzeln.startsWith(QStringLiteral("Diese Datei kann Klangmal nicht als Bild öffnen:\n\n• ")), qPrintable(einzeln));
        QVERIFY2(einzeln.endsWith(QStringLiteral("Es bleibt kein Bild übrig. Bitte starten Sie Klangmal mit Bilddateien (zum Beispiel JPEG oder PNG).")),
                 qPrintable(einzeln));
        QVERIFY(fotoliste::meldung({}, false).isEmpty());
    }

    void init()
    {
        // The unusable files of the tables above, made afresh for each function.
        QDir(ordner.path()).mkpath(QStringLiteral("ordner.png"));
        schreiben(pfad("leer.png"), {});
        schreiben(pfad("text.png"), "Das ist kein Bild, nur Text.\n");
        schreiben(pfad("halb.png"), kleinesPng.left(20));
#ifdef Q_OS_UNIX
        if (!QFile::exists(pfad("pipe.png")))
            QCOMPARE(::mkfifo(QFile::encodeName(pfad("pipe.png")).constData(), 0600), 0);
#endif
    }
};

QTEST_GUILESS_MAIN(test_foto)
#include "test_foto.moc"
