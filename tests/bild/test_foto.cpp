// Photo records from real files: media type from the content, upright size, the state of the
// file, files that are read only as far as needed, and the report of files that cannot be used.
#include "vipsbild.h"

#include "bild/bildbibliothek.h"
#include "bild/fotodatei.h"
#include "bild/fotoladen.h"
#include "modell/fotoliste.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <vips/vips8>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace bild;

namespace {

// 2 × 1 pixels, red and blue; 70 bytes, so its Base64 ends in "==".
const QByteArray kleinesPng = QByteArray::fromHex(
    "89504e470d0a1a0a0000000d49484452000000020000000108020000007b40e8dd0000000d49444154"
    "78da63f8cf0004ff01070001ff3d7d8c490000000049454e44ae426082");

// The left half of the top row is yellow and all the rest dark cyan, so at width 30 the pixels x =
// 0 to 14 of row 0 differ from the others. Format_RGB32 carries no alpha, so the same picture can
// go to PNG and to JPEG.
QImage testbild(int breite, int hoehe)
{
    QImage b(breite, hoehe, QImage::Format_RGB32);
    b.fill(Qt::darkCyan);
    for (int x = 0; x < breite / 2; ++x)
        b.setPixelColor(x, 0, Qt::yellow);
    return b;
}

// Encodes in memory through a QBuffer, which must be open for writing before save() is called. A
// format Qt cannot write ends the whole run through qFatal, so callers never go on with an empty
// array.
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
    // The length 36 is given explicitly because the literal contains zero bytes, at which a plain
    // conversion would stop. The segment's own length field says 0x22 = 34: everything after the
    // two marker bytes, itself included. The literal is split before "Exif" because the E is a hex
    // digit and would otherwise join the escape \x22.
    QByteArray exif("\xff\xe1\x00\x22" "Exif\0\0" "MM\x00\x2a\x00\x00\x00\x08" "\x00\x01"
                    "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00" "\x00\x00\x00\x00", 36);
    // Index 29: 4 bytes of marker and length, 6 of "Exif\0\0", 8 of TIFF header and 2 of entry
    // count put the only entry at 20. Its value starts 8 bytes further on, and in big-endian order
    // ("MM") the low byte of that 16-bit value is the second one, hence 9.
    exif[4 + 6 + 8 + 2 + 9] = char(orientierung);
    // The first two bytes of a JPEG are SOI, so the segment lands directly behind them and the
    // rest of the file follows unchanged.
    return jpeg.left(2) + exif + jpeg.mid(2);
}

// Replaces a file of the same name, since WriteOnly alone truncates. A failed check marks the
// running test as failed but returns only from this helper, not from the test that called it.
void schreiben(const QString &pfad, const QByteArray &bytes)
{
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    // This counts what QFile accepted; the destructor closes the file and flushes it, so the bytes
    // are on disk once this function returns.
    QCOMPARE(datei.write(bytes), bytes.size());
}

// Bytes this process has read from files so far (Linux: /proc/self/io).
qint64 gelesenBytes()
{
    // Where this file does not exist the result is -1, which nurDerAnfangWirdGelesen() turns into
    // a failure instead of judging a meaningless difference.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // rchar counts the bytes that read calls returned, even when they came from the page cache, so
    // a warm cache does not hide a file that was read in full. The 6 skips "rchar:" itself.
    for (const QByteArray &zeile : io.readAll().split('\n'))
        if (zeile.startsWith("rchar:"))
            return zeile.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

// All functions share one temporary folder, which disappears with the object. init() refills it
// with the unusable files before each test; the tests write their own files next to them, so a new
// test must not reuse the names that init() creates.
class test_foto : public QObject
{
    Q_OBJECT
    QTemporaryDir ordner;
    QString pfad(const QString &name) const { return ordner.filePath(name); }

private Q_SLOTS:
    // Qt Test runs this once, ahead of the first init(). If it fails, no test function is run.
    void initTestCase()
    {
        QVERIFY(ordner.isValid());
        bildbibliothek::sicherstellen();
    }

    void medientyp_data()
    {
        // "format" decides what the bytes really are and "name" only what the file is called. The
        // rows where the two disagree show that the expected type follows the bytes.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("medientyp");
        QTest::newRow("png") << "a.png" << QByteArray("PNG") << "image/png";
        QTest::newRow("jpg") << "b.jpg" << QByteArray("JPG") << "image/jpeg";
        QTest::newRow("jpeg") << "c.jpeg" << QByteArray("JPG") << "image/jpeg";
        QTest::newRow("JPG groß") << "D.JPG" << QByteArray("JPG") << "image/jpeg";
        QTest::newRow("Inhalt geht vor Name") << "e.jpg" << QByteArray("PNG") << "image/png";
        QTest::newRow("PNG als SVG benannt") << "second.svg" << QByteArray("PNG") << "image/png";
        QTest::newRow("ohne Endung") << "f" << QByteArray("PNG") << "image/png";
        QTest::newRow("unbekannte Endung") << "g.xyzbild" << QByteArray("JPG") << "image/jpeg";
    }
    void medientyp()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        const QByteArray bytes = kodiert(testbild(30, 20), format.constData());
        schreiben(pfad(name), bytes);

        const basis::ergebnis<modell::foto> e = fotoLaden(pfad(name));
        QVERIFY2(e, qPrintable(e.satz()));
        QTEST(e->medientyp, "medientyp");
        QCOMPARE(e->pixel, QSize(30, 20));
        // The photo must carry the state of the file as it is on disk: the encoded size, and a
        // state equal to one read now. The later comparisons in veraenderung() and
        // gleicherInhalt() start from that state.
        QCOMPARE(e->stand.groesse, bytes.size());
        QCOMPARE(e->stand, fotodatei::standLesen(pfad(name)));
    }

    // The file read again whole, piece by piece: exactly its bytes, and the same checksum each time.
    void lesenStueckweise()
    {
        QByteArray bytes(fotodatei::stueckgroesse * 2 + 1000, Qt::Uninitialized); // more than one piece
        // The fixed seed 7 gives the same content in each run. The range is counted in 32-bit
        // units, hence the division by 4.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        QVERIFY(bytes.size() > fotodatei::stueckgroesse);
        schreiben(pfad("gross.png"), bytes);
        const modell::dateistand stand = fotodatei::standLesen(pfad("gross.png"));
        QByteArray gelesen;
        QList<qsizetype> stuecke;
        // Without an expected checksum the call has only the state to compare, and its result is
        // the checksum that the next two calls use. The callback copies each piece, because a
        // QByteArrayView does not own its bytes.
        const basis::ergebnis<quint64> e = fotodatei::lesen(pfad("gross.png"), stand, std::nullopt, [&](QByteArrayView s) {
            gelesen.append(s);
            stuecke.push_back(s.size());
            return true;
        });
        QVERIFY2(e, qPrintable(e ? QString() : e.satz()));
        QCOMPARE(gelesen, bytes);
        QVERIFY(stuecke.size() >= 2);
        // Every piece but the last is whole, a multiple of 3 bytes: their Base64 texts join up.
        for (qsizetype i = 0; i + 1 < stuecke.size(); ++i)
            QCOMPARE(stuecke[i], fotodatei::stueckgroesse);
        QCOMPARE(fotodatei::stueckgroesse % 3, 0);
        // The callback is left out here: the file is read only to compare its content with the
        // checksum from the first pass.
        const basis::ergebnis<quint64> nochmal = fotodatei::lesen(pfad("gross.png"), stand, *e);
        QVERIFY2(nochmal, qPrintable(nochmal ? QString() : nochmal.satz()));
        QCOMPARE(*nochmal, *e);
        // Another checksum than the one read after opening: the content is not the same.
        const basis::ergebnis<quint64> anders = fotodatei::lesen(pfad("gross.png"), stand, *e + 1);
        // art() is asked only after the result is known to be a failure; the order of the two
        // conditions matters.
        QVERIFY(!anders && anders.art() == basis::fehlschlag::art::veraendert);
        QCOMPARE(anders.satz(), QStringLiteral("Die Datei wurde seit dem Öffnen verändert: Ihr Inhalt ist ein anderer."));
    }

    // What became of a file since it was opened, in the words the page's message uses.
    void veraenderung_data()
    {
        QTest::addColumn<QString>("was");
        // The start of the expected sentence, or empty where nothing changed. Two rows stop in
        // mid-sentence, because the new size or the time follows there and differs from run to
        // run.
        QTest::addColumn<QString>("anfang");
        QTest::newRow("unverändert") << "nichts" << "";
        QTest::newRow("gelöscht") << "löschen" << "Die Datei wurde seit dem Öffnen gelöscht oder umbenannt.";
        QTest::newRow("ersetzt") << "ersetzen" << "Die Datei wurde seit dem Öffnen durch eine andere Datei ersetzt.";
        QTest::newRow("länger") << "anhängen" << "Die Datei wurde seit dem Öffnen verändert: Sie ist jetzt ";
        QTest::newRow("gleich lang") << "überschreiben" << "Die Datei wurde seit dem Öffnen verändert (am ";
        QTest::newRow("Ordner") << "Ordner" << "Die Datei ist seit dem Öffnen ein Ordner.";
        // Read at once, not waited on until a writer comes.
        QTest::newRow("Pipe") << "Pipe"
                              << "Die Datei ist seit dem Öffnen keine gewöhnliche Datei mehr, sondern ein Gerät, eine Pipe oder ein Socket.";
    }
    void veraenderung()
    {
        // The photo is loaded first, then its file is changed, then the change is judged twice: by
        // comparing the old state with a fresh one, and by trying to read the file with the old
        // state.
        QFETCH(QString, was);
        QFETCH(QString, anfang);
        const QString name = pfad(QStringLiteral("stand-%1.png").arg(was));
        schreiben(name, kleinesPng);
        const basis::ergebnis<modell::foto> e = fotoLaden(name);
        QVERIFY2(e, qPrintable(e.satz()));
        QTest::qWait(20); // a later time stamp on every file system with fine ones
        if (was == u"löschen") {
            QVERIFY(QFile::remove(name));
        } else if (was == u"ersetzen") {
            // The replacement is written while the old file still exists, so the two are distinct
            // files on disk. The old one has to go before the rename, because QFile::rename does
            // not overwrite an existing target.
            schreiben(pfad(QStringLiteral("neu.png")), kleinesPng);
            QVERIFY(QFile::remove(name));
            QVERIFY(QFile::rename(pfad(QStringLiteral("neu.png")), name));
        } else if (was == u"Ordner") {
            QVERIFY(QFile::remove(name));
            QVERIFY(QDir().mkdir(name));
        } else if (was == u"Pipe") {
            QVERIFY(QFile::remove(name));
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        } else if (was != u"nichts") {
            QFile datei(name);
            // Append makes the file 4 bytes longer, 74 instead of 70. ReadWrite does not truncate,
            // so writing the first 8 bytes over themselves leaves length and content as they were
            // and only the time of the last change moves.
            QVERIFY(datei.open(was == u"anhängen" ? QIODevice::Append : QIODevice::ReadWrite));
            datei.write(was == u"anhängen" ? QByteArray("mehr") : kleinesPng.left(8));
            datei.close();
        }
        const QString text = fotodatei::veraenderung(e->stand, fotodatei::standLesen(name));
        // An empty expectation is checked with isEmpty(), because startsWith("") holds for any
        // text and would let a false alarm pass.
        QVERIFY2(anfang.isEmpty() ? text.isEmpty() : text.startsWith(anfang), qPrintable(text));
        const basis::ergebnis<quint64> l = fotodatei::lesen(name, e->stand, std::nullopt);
        QCOMPARE(bool(l), anfang.isEmpty());
        // Both directions are checked: a changed file must fail with exactly this kind of failure,
        // and an unchanged one must not fail at all.
        QCOMPARE(!l && l.art() == basis::fehlschlag::art::veraendert, !anfang.isEmpty());
    }

    // A TIFF whose directory lies behind the first bytes (libtiff writes it after the pixels).
    void tiffMitVerzeichnisAmEnde()
    {
        const QByteArray tiff = vipsKodiert(vips::VImage::black(400, 300, vips::VImage::option()->set("bands", 3)) + 90, ".tif");
        // Bytes 4 to 7 of a little-endian TIFF hold the offset of its first directory, lowest byte
        // first: 00 00 02 00 gives 131072. The casts to uchar keep bytes from 0x80 up from being
        // sign-extended.
        const quint32 verzeichnis = quint32(uchar(tiff[4])) | quint32(uchar(tiff[5])) << 8 | quint32(uchar(tiff[6])) << 16
                                    | quint32(uchar(tiff[7])) << 24;
        // Checks the test file itself: "II*" confirms the byte order assumed above, and the offset
        // must lie beyond 65536 bytes. Otherwise the test would pass without covering a late
        // directory.
        QVERIFY2(tiff.startsWith("II*") && verzeichnis > 64 * 1024, qPrintable(QString::number(verzeichnis)));
        schreiben(pfad("spaet.tif"), tiff);
        const basis::ergebnis<modell::foto> e = fotoLaden(pfad("spaet.tif"));
        QVERIFY2(e, qPrintable(e.satz()));
        QCOMPARE(e->pixel, QSize(400, 300));
        QCOMPARE(e->medientyp, QStringLiteral("image/tiff"));
    }

    // A file touched or copied back is still the photo that was opened when its checksum says so;
    // without the checksum its changed state is enough to refuse it.
    void gleicherInhalt_data()
    {
        QTest::addColumn<QString>("was");
        QTest::addColumn<bool>("mitSumme");
        QTest::addColumn<bool>("ok");
        // Three changes, each with and without the checksum, give six rows. Only the two that have
        // the checksum and keep the bytes are expected to succeed.
        for (const char *was : {"berühren", "zurückkopieren", "anders gleich lang"}) {
            // The conversion to QByteArray makes this a comparison of text; two const char
            // pointers would be compared by address.
            const bool gleich = QByteArray(was) != "anders gleich lang";
            QTest::addRow("%s, mit Prüfsumme", was) << QString::fromUtf8(was) << true << gleich;
            QTest::addRow("%s, ohne", was) << QString::fromUtf8(was) << false << false;
        }
    }
    void gleicherInhalt()
    {
        QFETCH(QString, was);
        QFETCH(bool, mitSumme);
        QFETCH(bool, ok);
        const QString name = pfad(QStringLiteral("gleich.png"));
        schreiben(name, kleinesPng);
        const basis::ergebnis<modell::foto> e = fotoLaden(name);
        QVERIFY2(e, qPrintable(e.satz()));
        // Taken while the file is still untouched, so this is the checksum of the content that was
        // opened.
        const basis::ergebnis<quint64> erst = fotodatei::lesen(name, e->stand, std::nullopt);
        QVERIFY(erst);
        QTest::qWait(20);
        if (was == u"berühren") {
            QFile datei(name);
            QVERIFY(datei.open(QIODevice::ReadWrite));
            // One minute ahead of now, so the time differs from the recorded one even where time
            // stamps are coarse. The bytes stay the same, and the file has to be open for
            // setFileTime to work.
            QVERIFY(datei.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        } else {
            QByteArray neu = kleinesPng;
            if (was != u"zurückkopieren")
                neu[neu.size() - 5] = char(neu[neu.size() - 5] ^ 1);
            schreiben(pfad(QStringLiteral("kopie.png")), neu);
            QVERIFY(QFile::remove(name));
            QVERIFY(QFile::rename(pfad(QStringLiteral("kopie.png")), name));
        }
        const basis::ergebnis<quint64> l = fotodatei::lesen(name, e->stand, mitSumme ? std::optional(*erst) : std::nullopt);
        QCOMPARE(bool(l), ok);
        QCOMPARE(!l && l.art() == basis::fehlschlag::art::veraendert, !ok);
        if (ok)
            QCOMPARE(*l, *erst);
    }

    // A file is told from its first bytes: a video of 30 GB (sparse here) among the photos is
    // named as unusable after reading a few kilobytes of it, and the rest opens.
    void nurDerAnfangWirdGelesen_data()
    {
        QTest::addColumn<QByteArray>("anfang");
        // The explicit lengths 32 and 16 keep the zero bytes inside the literals. The split after
        // \x20 is needed because the f of "ftyp" is a hex digit and would be drawn into the
        // escape.
        QTest::newRow("MP4") << QByteArray("\0\0\0\x20" "ftypisom\0\0\x02\0" "isomiso2avc1mp41", 32);
        QTest::newRow("AVI") << QByteArray("RIFF\0\0\0\0AVI LIST", 16);
        // Nothing is written for this row, so after resize() the file consists of zeros from its
        // first byte.
        QTest::newRow("Nullen") << QByteArray();
    }
    void nurDerAnfangWirdGelesen()
    {
        QFETCH(QByteArray, anfang);
        const QString video = pfad(QStringLiteral("v.mp4"));
        QFile datei(video);
        QVERIFY(datei.open(QIODevice::WriteOnly | QIODevice::Truncate));
        datei.write(anfang);
        // 30 · 2^30 = 32212254720 bytes, which needs the 64-bit cast before the shift. Growing the
        // file this way writes no data, so a file system with sparse files needs hardly any space
        // for it.
        QVERIFY(datei.resize(qint64(30) << 30));
        datei.close();
        schreiben(pfad("c.jpg"), kodiert(testbild(30, 20), "JPG"));

        // Taken after both files are prepared, so that the difference covers only the loading of
        // the list and the small reads of the counter itself.
        const qint64 vorher = gelesenBytes();
        std::vector<modell::fotoliste::unbrauchbar> fehler;
        const modell::fotoliste f = fotolisteLaden({pfad("c.jpg"), video}, &fehler);
        const qint64 gelesen = gelesenBytes() - vorher;
        // Removed ahead of the checks, because a failing QCOMPARE returns at once and would leave
        // the huge file lying there for the tests that follow.
        QFile::remove(video);
        QCOMPARE(f.foto.size(), std::size_t(1));
        QCOMPARE(f.foto[0].pixel, QSize(30, 20));
        QCOMPARE(fehler.size(), std::size_t(1));
        QCOMPARE(fehler[0].datei, video);
        QCOMPARE(fehler[0].grund, QStringLiteral("Die Datei ist kein lesbares Bild."));
        // The limit is 4 · 2^20 = 4194304 bytes, for both files together. A counter that could not
        // be read (-1) fails the test too.
        QVERIFY2(vorher >= 0 && gelesen < (4 << 20), qPrintable(QStringLiteral("%1 Bytes gelesen").arg(gelesen)));
    }

    // Sizes the window and the page cannot lay out: named with a German reason.
    void groesse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("grund"); // empty: usable
        const auto streifen = [](int breite, int hoehe) { return vipsKodiert(vips::VImage::black(breite, hoehe), ".png"); };
        QTest::newRow("1 × 2000000") << streifen(1, 2000000) << "streifen.png"
                                     << "Das Bild ist 1 Pixel breit und 2000000 Pixel hoch; Klangmal zeigt Bilder, die höchstens 100-mal so hoch wie breit sind.";
        QTest::newRow("1 × 100000") << streifen(1, 100000) << "schmal.png"
                                    << "Das Bild ist 1 Pixel breit und 100000 Pixel hoch; Klangmal zeigt Bilder, die höchstens 100-mal so hoch wie breit sind.";
        // Exactly at the limit: 10000 / 100 = 100, still allowed. The next row is just as extreme
        // in the other direction and usable, since only height relative to width is limited.
        QTest::newRow("100 × 10000") << streifen(100, 10000) << "lang.png" << "";
        QTest::newRow("100000 × 1") << streifen(100000, 1) << "breit.png" << "";
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\">"
                               "<rect width=\"100%\" height=\"100%\" fill=\"red\"/></svg>";
        // replace() changes the array in place and puts the number into both width and height, so
        // each row works on its own copy. 100000² is 10000 megapixels and over the limit of 1000;
        // 30000² is 900 and under it.
        QTest::newRow("SVG 100000²") << QByteArray(svg).replace("%1", "100000") << "riesig.svg"
                                     << "Das Bild gibt eine Größe von 100000 × 100000 Pixeln an; Klangmal öffnet Bilder bis 1000 Megapixel.";
        QTest::newRow("SVG 30000²") << QByteArray(svg).replace("%1", "30000") << "gross.svg" << "";
    }
    void groesse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, grund);
        schreiben(pfad(name), bytes);
        const basis::ergebnis<modell::foto> e = fotoLaden(pfad(name));
        // One comparison serves both outcomes: a usable photo must give an empty sentence, a
        // refused one exactly the reason in the table.
        QCOMPARE(e.satz(), grund);
        if (grund.isEmpty()) {
            // Laid out at any width the window can have, its height stays a plain int.
            const int hoch = modell::foto::anzeigehoehe(e->pixel, 32767);
            // The upper bound is 3276700, far inside the range of int. The 100 × 10000 strip comes
            // closest to it, being 100 times as high as wide.
            QVERIFY(hoch >= 0 && hoch <= 100 * 32767);
        }
    }

    void aufrecht_data()
    {
        QTest::addColumn<int>("orientierung");
        QTest::addColumn<QSize>("pixel");
        // The height when the photo is shown 1344 wide: 1344 · 20 / 40 = 672 lying, 1344 · 40 / 20
        // = 2688 standing. Orientations 6 and 8 swap the sides of the stored 40 × 20 picture, 3
        // only turns it upside down.
        QTest::addColumn<int>("anzeigehoch");
        QTest::newRow("1 wie gespeichert") << 1 << QSize(40, 20) << 672;
        QTest::newRow("3 auf dem Kopf") << 3 << QSize(40, 20) << 672;
        QTest::newRow("6 rechts gedreht") << 6 << QSize(20, 40) << 2688;
        QTest::newRow("8 links gedreht") << 8 << QSize(20, 40) << 2688;
    }
    void aufrecht()
    {
        QFETCH(int, orientierung);
        const QByteArray jpeg = mitOrientierung(kodiert(testbild(40, 20), "JPG"), orientierung);
        const QString name = pfad(QStringLiteral("exif%1.jpg").arg(orientierung));
        schreiben(name, jpeg);
        basis::ergebnis<modell::foto> e = fotoLaden(name);
        QVERIFY2(e, qPrintable(e.satz()));
        QTEST(e->pixel, "pixel");
        QCOMPARE(e->stand.groesse, jpeg.size()); // the page gets the file with its EXIF, the browser turns it
        QTEST(modell::foto::anzeigehoehe(e->pixel, 1344), "anzeigehoch");
    }

    void unbrauchbar_data()
    {
        // The files behind these names come from init(), except fehlt.png, which must not be
        // created by any test.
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
        // For the pipe this call also has to return: opening a FIFO for reading in the ordinary
        // way would wait for a writer, and here none ever comes.
        const basis::ergebnis<modell::foto> e = fotoLaden(pfad(name));
        QVERIFY(!e);
        QTEST(e.satz(), "grund");
    }

    // Usable photos keep their order and their words; every other file is reported with its reason.
    void listeUndMeldung()
    {
        schreiben(pfad("eins.png"), kleinesPng);
        schreiben(pfad("zwei.jpg"), kodiert(testbild(30, 20), "JPG"));
        // The two usable files stand first and fourth among the unusable ones, so a list that lost
        // its order or matched a reason to the wrong file would show up below.
        const QStringList woerter{pfad("eins.png"), pfad("fehlt.png"), pfad("ordner.png"), pfad("zwei.jpg"),
                                  pfad("leer.png"), pfad("text.png")};
        std::vector<modell::fotoliste::unbrauchbar> fehler;
        const modell::fotoliste f = fotolisteLaden(woerter, &fehler);

        QCOMPARE(f.foto.size(), size_t(2));
        QCOMPARE(f.foto[0].datei, pfad("eins.png"));
        QCOMPARE(f.foto[1].datei, pfad("zwei.jpg"));
        QCOMPARE(f.argumente, QStringList({pfad("eins.png"), pfad("zwei.jpg")}));

        QCOMPARE(fehler.size(), size_t(4));
        // The same order as in the list of words above, with the usable files left out.
        const QStringList namen{"fehlt.png", "ordner.png", "leer.png", "text.png"};
        const QStringList gruende{"Die Datei gibt es nicht.", "Das ist ein Ordner, kein Bild.", "Die Datei ist leer.",
                                  "Die Datei ist kein lesbares Bild."};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(fehler[size_t(i)].datei, pfad(namen[i]));
            QCOMPARE(fehler[size_t(i)].grund, gruende[i]);
        }

        QCOMPARE(modell::fotoliste::meldung(fehler, false),
                 QStringLiteral("Diese Dateien kann Klangmal nicht als Bild öffnen:\n")
                     + "\n• " + pfad("fehlt.png") + ": Die Datei gibt es nicht."
                     + "\n• " + pfad("ordner.png") + ": Das ist ein Ordner, kein Bild."
                     + "\n• " + pfad("leer.png") + ": Die Datei ist leer."
                     + "\n• " + pfad("text.png") + ": Die Datei ist kein lesbares Bild."
                     + "\n\nDie übrigen Bilder werden geöffnet.");
        // The flag says whether no picture is left. With true, the message closes with the request
        // to start again with image files, and a single entry gets the singular heading.
        const QString einzeln = modell::fotoliste::meldung({fehler[0]}, true);
        QVERIFY2(einzeln.startsWith(QStringLiteral("Diese Datei kann Klangmal nicht als Bild öffnen:\n\n• ")), qPrintable(einzeln));
        QVERIFY2(einzeln.endsWith(QStringLiteral("Es bleibt kein Bild übrig. Bitte starten Sie Klangmal mit Bilddateien (zum Beispiel JPEG oder PNG).")),
                 qPrintable(einzeln));
        QVERIFY(modell::fotoliste::meldung({}, false).isEmpty());
    }

    // Qt Test calls this before each row of a data table as well, so each step must cope with what
    // an earlier call left: mkpath accepts an existing folder and schreiben() overwrites.
    void init()
    {
        // The unusable files of the tables above, made afresh for each function.
        QDir(ordner.path()).mkpath(QStringLiteral("ordner.png"));
        schreiben(pfad("leer.png"), {});
        schreiben(pfad("text.png"), "Das ist kein Bild, nur Text.\n");
        // 20 bytes are the 8-byte signature, the length and name of the IHDR chunk and the width.
        // The file looks like a PNG at its start but ends before the height.
        schreiben(pfad("halb.png"), kleinesPng.left(20));
#ifdef Q_OS_UNIX
        // mkfifo fails if the name already exists, so the pipe is made only once. The check does
        // not open it and therefore cannot block.
        if (!QFile::exists(pfad("pipe.png")))
            QCOMPARE(::mkfifo(QFile::encodeName(pfad("pipe.png")).constData(), 0600), 0);
#endif
    }
};

// Runs with a QCoreApplication, so no display is needed; QImage works without one.
QTEST_GUILESS_MAIN(test_foto)
#include "test_foto.moc"
