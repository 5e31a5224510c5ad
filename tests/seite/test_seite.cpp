// The page writer against pages derived by hand, its Base64 pieces, its failures, and the
// photos a browser cannot draw.
#include "vipsbild.h"
#include "zufall.h"

#include "bild/bildbibliothek.h"
#include "bild/fotodatei.h"
#include "bild/fotoladen.h"
#include "modell/fotoliste.h"
#include "modell/punkteliste.h"
#include "seite/base64.h"
#include "seite/empfaengerteil.h"
#include "seite/fotodaten.h"
#include "seite/fotoformat.h"
#include "seite/fotovorlauf.h"
#include "seite/seite.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <vips/vips8>

using namespace seite;

namespace {

struct eingabe
{
    std::vector<seitenfoto> fotos;
    std::vector<seitenpunkt> punkte;
    zeilenende ende = zeilenende::lf;
};

seitenfoto bildEintrag(const char *bytes, const char *typ, int breite, int hoehe)
{
    seitenfoto f;
    f.name = QStringLiteral("bild");
    f.medientyp = typ;
    f.pixel = QSize(breite, hoehe);
    f.bytes = bytes;
    return f;
}

// A recording's bytes, given as the Base64 text the page shows of them.
QByteArray mp3(const char *base64)
{
    return QByteArray::fromBase64(base64);
}

QByteArray goldenLesen(const QString &name)
{
    QFile datei(QStringLiteral(KLANGMAL_TESTDATEN "/golden/") + name);
    if (!datei.open(QIODevice::ReadOnly))
        qFatal("%s fehlt", qPrintable(datei.fileName()));
    return datei.readAll();
}

// Where the page differs from a golden page, shown around the first byte; empty when it does not.
QString goldenAbweichung(const QByteArray &seite, const QString &datei)
{
    const QByteArray erwartet = goldenLesen(datei);
    if (seite == erwartet)
        return {};
    qsizetype i = 0;
    while (i < seite.size() && i < erwartet.size() && seite[i] == erwartet[i])
        ++i;
    return QStringLiteral("%1 weicht ab Byte %2 ab:\n--- geschrieben ---\n%3\n--- erwartet ---\n%4")
        .arg(datei)
        .arg(i)
        .arg(QString::fromLatin1(seite.mid(std::max<qsizetype>(0, i - 60), 120)),
             QString::fromLatin1(erwartet.mid(std::max<qsizetype>(0, i - 60), 120)));
}

#define GLEICH_GOLDEN(seite, datei)                                  \
    do {                                                             \
        const QString abweichung_ = goldenAbweichung(seite, datei);  \
        QVERIFY2(abweichung_.isEmpty(), qPrintable(abweichung_));    \
    } while (0)

QByteArray schreiben(const eingabe &e, basis::ergebnis<void> *aus = nullptr)
{
    QByteArray seite;
    QBuffer puffer(&seite);
    puffer.open(QIODevice::WriteOnly);
    const basis::ergebnis<void> r = seiteSchreiben(puffer, e.fotos, e.punkte, e.ende);
    if (aus)
        *aus = r;
    return seite;
}

// The data URL of photo i as the page carries it.
QByteArray fotoUrl(const QByteArray &seite, int i)
{
    const QByteArray anfang = "foto[" + QByteArray::number(i) + "].src = \"";
    const qsizetype von = seite.indexOf(anfang);
    if (von < 0)
        return {};
    const qsizetype start = von + anfang.size();
    return seite.mid(start, seite.indexOf('"', start) - start);
}

// Refuses every write once `grenze` bytes have been taken, and counts what is tried after that.
class begrenzt : public QIODevice
{
public:
    explicit begrenzt(qint64 g) : grenze(g) { open(QIODevice::WriteOnly); }
    qint64 genommen = 0;
    int versucheDanach = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 n) override
    {
        if (genommen + n > grenze) {
            ++versucheDanach;
            setErrorString(QStringLiteral("Gerät voll"));
            return -1;
        }
        genommen += n;
        return n;
    }

private:
    qint64 grenze;
};

void dateiAnlegen(const QString &pfad, const QByteArray &bytes)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly) || datei.write(bytes) != bytes.size())
        qFatal("%s lässt sich nicht schreiben", qPrintable(pfad));
}

// 40 × 30 stored, left half red and right half blue.
vips::VImage zweifarbig()
{
    vips::VImage links = vips::VImage::black(20, 30).new_from_image(std::vector<double>{255, 0, 0});
    vips::VImage rechts = vips::VImage::black(20, 30).new_from_image(std::vector<double>{0, 0, 255});
    return links.join(rechts, VIPS_DIRECTION_HORIZONTAL).cast(VIPS_FORMAT_UCHAR).copy(
        vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

QByteArray kodiert(vips::VImage bild, const char *endung)
{
    return vipsKodiert(bild, endung);
}

QByteArray alsBmp()
{
    QImage b(8, 6, QImage::Format_RGB32);
    b.fill(Qt::red);
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    b.save(&puffer, "BMP");
    return bytes;
}

// The opening "ftyp" box of an ISO base media file with its major and compatible brands.
QByteArray ftyp(const QByteArray &haupt, const QList<QByteArray> &marken)
{
    QByteArray box = "ftyp" + haupt + QByteArray(4, '\0');
    for (const QByteArray &m : marken)
        box += m;
    const quint32 n = quint32(box.size() + 4);
    QByteArray laenge(4, '\0');
    laenge[0] = char(n >> 24);
    laenge[1] = char(n >> 16);
    laenge[2] = char(n >> 8);
    laenge[3] = char(n);
    return laenge + box + QByteArray(16, '\0');
}

} // namespace

Q_DECLARE_METATYPE(eingabe)

class test_seite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { bild::bildbibliothek::sicherstellen(); }

    void golden_data()
    {
        QTest::addColumn<eingabe>("e");
        QTest::addColumn<QString>("datei");

        eingabe leer;
        leer.fotos = {bildEintrag("Foto0", "image/jpeg", 800, 600)};
        QTest::newRow("ein Foto, keine Punkte") << leer << "ein_foto_ohne_punkte.html";

        eingabe drei;
        drei.fotos = {bildEintrag("Foto0", "image/jpeg", 800, 600), bildEintrag("Foto1", "image/png", 600, 800),
                      bildEintrag("Foto2", "image/gif", 1000, 500)};
        drei.punkte = {{{0, 0.0, 19.0 / 42.0, modell::rotDunkel}, mp3("TVAzLUE=")},
                       {{2, 5e-05, 0.0001, modell::gruenDunkel}, mp3("TVAzLUI=")},
                       {{1, -0.125, 1.0, modell::rotDunkel}, mp3("TVAzLUM=")}};
        // Lengths as a recording gives them; without, the stand-in MP3s above have none (-1).
        drei.punkte[0].dauer = 14;
        drei.punkte[1].dauer = 3;
        drei.punkte[2].dauer = 125;
        QTest::newRow("drei Fotos, Punkte auf 0, 2 und 1") << drei << "drei_fotos.html";

        // Removing the middle of three points: the page numbers the rest from 0 without a gap.
        modell::punkteliste p;
        p.anhaengen({1, 0.25, 0.5, modell::gruenDunkel}, nullptr);
        p.anhaengen({0, 0.5, 0.5, modell::rotDunkel}, nullptr);
        p.anhaengen({0, 0.75, 0.125, modell::rotDunkel}, nullptr);
        std::vector<QByteArray> urls = {mp3("TVAzLUE="), mp3("TVAzLUI="), mp3("TVAzLUM=")};
        p.loeschen(1);
        urls.erase(urls.begin() + 1);
        eingabe entfernt;
        entfernt.fotos = {bildEintrag("Foto0", "image/jpeg", 800, 600), bildEintrag("Foto1", "image/png", 600, 800)};
        for (int i = 0; i < p.anzahl(); ++i)
            entfernt.punkte.push_back({p.wert(i), urls[std::size_t(i)]});
        QTest::newRow("nach dem Entfernen") << entfernt << "entfernt.html";

        eingabe windows;
        windows.fotos = {bildEintrag("Foto0", "image/jpeg", 800, 600)};
        windows.punkte = {{{0, 0.5, 0.25, modell::gruenDunkel}, mp3("TVAzLUE=")}};
        windows.ende = zeilenende::crlf;
        QTest::newRow("Windows-Zeilenenden") << windows << "windows.html";
    }

    // golden/ holds the pages as they were written before the receiver's controls, golden/empfaenger/
    // the same pages as written now: the old bytes with the controls' block before the body closes.
    void golden()
    {
        QFETCH(eingabe, e);
        QFETCH(QString, datei);
        basis::ergebnis<void> r;
        const QByteArray seite = schreiben(e, &r);
        QVERIFY2(r.ok(), qPrintable(r.satz()));
        GLEICH_GOLDEN(seite, QStringLiteral("empfaenger/") + datei);
        // Writing the same state again gives the same page.
        QCOMPARE(schreiben(e), seite);

        // Without the block, every byte of the page as it was.
        const QByteArray block = empfaengerteil(e.punkte, e.ende);
        const QByteArray nl = e.ende == zeilenende::crlf ? "\r\n" : "\n";
        const qsizetype stelle = seite.indexOf(block);
        QVERIFY(stelle > 0);
        QCOMPARE(seite.indexOf(block, stelle + 1), -1);
        QVERIFY(seite.sliced(stelle + block.size()) == "</body>" + nl + "</html>" + nl);
        GLEICH_GOLDEN(QByteArray(seite).remove(stelle, block.size()), datei);
        QByteArray alt;
        QBuffer puffer(&alt);
        puffer.open(QIODevice::WriteOnly);
        QVERIFY(seiteSchreiben(puffer, e.fotos, e.punkte, e.ende, seitenform::ohneEmpfaengerteil).ok());
        GLEICH_GOLDEN(alt, datei);

        // golden/fassung1/ and fassung2/ hold the same pages with the blocks of the earlier
        // versions: those blocks, like this version's, are known as this program's for the same
        // points, and the rest of each page is the page without a block.
        for (const QString &fassung : {QStringLiteral("fassung1/"), QStringLiteral("fassung2/"), QStringLiteral("empfaenger/")}) {
            const QByteArray frueher = goldenLesen(fassung + datei);
            const qsizetype anfang = empfaengerteilAnfang(frueher);
            const qsizetype schluss = frueher.indexOf(QByteArray("</body>" + nl), anfang);
            QVERIFY(anfang > 0 && schluss > anfang);
            QCOMPARE(empfaengerteilAbweichung(QByteArrayView(frueher).sliced(anfang, schluss - anfang), e.punkte, e.ende), -1);
            GLEICH_GOLDEN(QByteArray(frueher).remove(anfang, schluss - anfang), datei);
        }
    }

    // The photo's Base64 is written in pieces; every length around a piece's end must join up.
    void base64Stuecke_data()
    {
        QTest::addColumn<qsizetype>("laenge");
        for (qsizetype n : {0, 1, 2, 3, 4, 5, 3 * 65536 - 1, 3 * 65536, 3 * 65536 + 1, 3 * 65536 + 2, 1000003})
            QTest::addRow("%lld Bytes", static_cast<long long>(n)) << n;
    }

    void base64Stuecke()
    {
        QFETCH(qsizetype, laenge);
        const QByteArray bytes = zufallsbytes(laenge, quint32(laenge) + 1);
        eingabe e;
        e.fotos = {bildEintrag("", "image/jpeg", 4, 3)};
        e.fotos[0].bytes = bytes;
        QCOMPARE(fotoUrl(schreiben(e), 0), "data:image/jpeg;base64," + bytes.toBase64());

        QByteArray klein;
        QBuffer puffer(&klein);
        puffer.open(QIODevice::WriteOnly);
        QVERIFY(base64::schreiben(puffer, bytes.left(5000), 3));
        QCOMPARE(klein, bytes.left(5000).toBase64());
    }

    // A device that refuses a write ends the page there: failure reported, nothing more tried.
    void schreibfehler_data()
    {
        QTest::addColumn<qint64>("grenze");
        QTest::newRow("im Kopf") << qint64(20);
        QTest::newRow("im Foto") << qint64(5000);
        QTest::newRow("im Skript") << qint64(2 * 65536 * 4 / 3 + 1200);
    }

    void schreibfehler()
    {
        QFETCH(qint64, grenze);
        eingabe e;
        e.fotos = {bildEintrag("", "image/jpeg", 4, 3)};
        e.fotos[0].bytes = zufallsbytes(2 * 65536, 7);
        e.punkte = {{{0, 0.5, 0.5, modell::rotDunkel}, mp3("TVAzLUE=")}};
        begrenzt geraet(grenze);
        const basis::ergebnis<void> r = seiteSchreiben(geraet, e.fotos, e.punkte, zeilenende::lf);
        QVERIFY(!r.ok());
        QVERIFY(r.satz().contains(QStringLiteral("Gerät voll")));
        QCOMPARE(geraet.versucheDanach, 1);
    }

    // Input the page could not show is refused before the first byte.
    void ungueltig_data()
    {
        QTest::addColumn<int>("fotonummer");
        QTest::addColumn<bool>("mitAufnahme");
        QTest::addColumn<QString>("grund");
        QTest::newRow("Foto fehlt") << 1 << true << "gehört zu keinem Foto";
        QTest::newRow("negatives Foto") << -1 << true << "gehört zu keinem Foto";
        QTest::newRow("ohne Aufnahme") << 0 << false << "keine gültige Aufnahme";
    }

    void ungueltig()
    {
        QFETCH(int, fotonummer);
        QFETCH(bool, mitAufnahme);
        QFETCH(QString, grund);
        eingabe e;
        e.fotos = {bildEintrag("Foto0", "image/jpeg", 800, 600)};
        e.punkte = {{{fotonummer, 0.5, 0.5, modell::rotDunkel}, mitAufnahme ? mp3("TVAzLUE=") : QByteArray()}};
        basis::ergebnis<void> r;
        QVERIFY(schreiben(e, &r).isEmpty());
        QVERIFY(!r.ok());
        QVERIFY2(r.satz().contains(grund), qPrintable(r.satz()));
    }

    // Which formats stay as they are: told by the decoder that reads them, not by the name.
    void browserformat_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("zeichnet");
        const vips::VImage b = zweifarbig();
        QTest::newRow("JPEG") << kodiert(b, ".jpg") << true;
        QTest::newRow("PNG") << kodiert(b, ".png") << true;
        QTest::newRow("GIF") << kodiert(b, ".gif") << true;
        QTest::newRow("WebP") << kodiert(b, ".webp") << true;
        QTest::newRow("BMP") << alsBmp() << true;
        QTest::newRow("TIFF") << kodiert(b, ".tif") << false;
    }

    void browserformat()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, zeichnet);
        const basis::ergebnis<bild::bildbibliothek::kopf> k = bild::bildbibliothek::kopfLesen(bytes);
        QVERIFY2(k, qPrintable(k.satz()));
        QCOMPARE(browserZeichnet(bytes, k->lader), zeichnet);
    }

    // HEIF and AVIF share one decoder; the brands in the file tell them apart.
    void heifMarken_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("zeichnet");
        QTest::newRow("avif") << ftyp("avif", {"mif1", "miaf"}) << true;
        QTest::newRow("avis") << ftyp("avis", {"msf1"}) << true;
        QTest::newRow("mif1 mit avif") << ftyp("mif1", {"mif1", "avif"}) << true;
        QTest::newRow("heic") << ftyp("heic", {"mif1", "heic"}) << false;
        QTest::newRow("mif1 mit heic") << ftyp("mif1", {"mif1", "heic"}) << false;
        QTest::newRow("mif1 mit beiden") << ftyp("mif1", {"avif", "heic"}) << false;
    }

    void heifMarken()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, zeichnet);
        QCOMPARE(browserZeichnet(bytes, QStringLiteral("heifload_buffer")), zeichnet);
    }

    // A TIFF turned by its orientation tag is embedded as a PNG of the upright picture, its
    // size the upright one; a JPEG next to it stays byte for byte.
    void pngFuerTiff()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        vips::VImage gedreht = zweifarbig().copy();
        gedreht.set(VIPS_META_ORIENTATION, 6); // shown turned 90 degrees clockwise
        const QByteArray tiff = kodiert(gedreht, ".tif");
        const QByteArray jpeg = kodiert(zweifarbig(), ".jpg");
        for (const auto &[name, bytes] : {std::pair{QStringLiteral("bild.tif"), tiff}, std::pair{QStringLiteral("bild.jpg"), jpeg}}) {
            QFile datei(ordner.filePath(name));
            QVERIFY(datei.open(QIODevice::WriteOnly));
            QCOMPARE(datei.write(bytes), bytes.size());
        }
        std::vector<modell::fotoliste::unbrauchbar> fehler;
        const modell::fotoliste f = bild::fotolisteLaden({ordner.filePath(QStringLiteral("bild.tif")), ordner.filePath(QStringLiteral("bild.jpg"))}, &fehler);
        QVERIFY(fehler.empty());
        QCOMPARE(f.foto[0].medientyp, QStringLiteral("image/tiff"));

        eingabe e;
        e.fotos = seitenfotos(f);
        QCOMPARE(e.fotos.size(), std::size_t(2));
        QVERIFY(e.fotos[0].alsPng);
        QVERIFY(!e.fotos[1].alsPng);
        const QByteArray seite = schreiben(e);
        QVERIFY(seite.contains("fh[0] = Math.floor(40 / 30 * t.width);"));
        QVERIFY(seite.contains("fh[1] = Math.floor(30 / 40 * t.width);"));

        const QByteArray url = fotoUrl(seite, 0);
        QVERIFY(url.startsWith("data:image/png;base64,"));
        const QImage png = QImage::fromData(QByteArray::fromBase64(url.mid(url.indexOf(',') + 1)), "PNG");
        QCOMPARE(png.size(), QSize(30, 40));
        QCOMPARE(png.pixelColor(15, 5), QColor(255, 0, 0));
        QCOMPARE(png.pixelColor(15, 35), QColor(0, 0, 255));

        QCOMPARE(fotoUrl(seite, 1), "data:image/jpeg;base64," + jpeg.toBase64());
    }

    // The page carries each photo's file exactly as stored, read from the file while it is written.
    void fotoAusDatei()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        // 2 × 1 pixels, red and blue; 70 bytes, so its Base64 ends in "==".
        const QByteArray png = QByteArray::fromHex(
            "89504e470d0a1a0a0000000d49484452000000020000000108020000007b40e8dd0000000d49444154"
            "78da63f8cf0004ff01070001ff3d7d8c490000000049454e44ae426082");
        dateiAnlegen(ordner.filePath(QStringLiteral("klein.png")), png);
        const QByteArray gross = zufallsbytes(3 * 65536 * 17 + 2, 11); // several pieces, and a rest of 2
        dateiAnlegen(ordner.filePath(QStringLiteral("gross.jpg")), kodiert(zweifarbig(), ".jpg") + gross);
        const modell::fotoliste f = bild::fotolisteLaden({ordner.filePath(QStringLiteral("klein.png")), ordner.filePath(QStringLiteral("gross.jpg"))}, nullptr);
        QCOMPARE(f.foto.size(), std::size_t(2));
        eingabe e;
        e.fotos = seitenfotos(f);
        QVERIFY(e.fotos[0].bytes.isEmpty() && e.fotos[1].bytes.isEmpty()); // nothing held in memory
        basis::ergebnis<void> r;
        const QByteArray seite = schreiben(e, &r);
        QVERIFY2(r.ok(), qPrintable(r.satz()));
        QCOMPARE(fotoUrl(seite, 0), QByteArray("data:image/png;base64,"
                                               "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAADUlEQVR42mP4zwAE/wEHAAH/PX2MSQAAAABJRU5ErkJggg=="));
        QCOMPARE(fotoUrl(seite, 1), "data:image/jpeg;base64," + QByteArray(kodiert(zweifarbig(), ".jpg") + gross).toBase64());
    }

    // Photos of a page read back lie in its storage and have no file of their own: their bytes are
    // written as they are under the page's media type, nothing is read from the path they carry
    // (here gone), and a format no browser draws still becomes a PNG.
    void fotosImSpeicher()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QByteArray datei = kodiert(zweifarbig(), ".png");
        dateiAnlegen(ordner.filePath(QStringLiteral("a.png")), datei);
        modell::fotoliste f = bild::fotolisteLaden({ordner.filePath(QStringLiteral("a.png"))}, nullptr);
        const QByteArray jpeg = kodiert(zweifarbig(), ".jpg") + zufallsbytes(3 * 65536 + 1, 5);
        const QString weg = ordner.filePath(QStringLiteral("weg.html"));
        modell::fotoablageschreiber ablage;
        const basis::ergebnis<modell::fotobytes> a = ablage.ablegen(jpeg);
        const basis::ergebnis<modell::fotobytes> b = ablage.ablegen(kodiert(zweifarbig(), ".tif"));
        QVERIFY(a && b);
        f.foto.push_back(bild::fotoAusSpeicher(weg, *a, QStringLiteral("image/jpeg"), QSize(2, 1)));
        f.foto.push_back(bild::fotoAusSpeicher(weg, *b, QStringLiteral("image/tiff"), QSize(2, 1)));
        eingabe e;
        e.fotos = seitenfotos(f);
        QCOMPARE(e.fotos.size(), std::size_t(3));
        QVERIFY(e.fotos[1].datei.isEmpty() && e.fotos[2].datei.isEmpty());
        QVERIFY(!e.fotos[1].alsPng && e.fotos[2].alsPng);
        basis::ergebnis<void> r;
        const QByteArray seite = schreiben(e, &r);
        QVERIFY2(r.ok(), qPrintable(r.satz()));
        QCOMPARE(fotoUrl(seite, 0), "data:image/png;base64," + datei.toBase64());
        QCOMPARE(fotoUrl(seite, 1), "data:image/jpeg;base64," + jpeg.toBase64());
        QVERIFY(fotoUrl(seite, 2).startsWith("data:image/png;base64,iVBORw0KGgo"));
    }

    // The media type in the page is the content's: a PNG named .svg between two JPEGs must not
    // stop the browser drawing it and everything after it.
    void medientypAusDemInhalt()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QByteArray jpeg = kodiert(zweifarbig(), ".jpg");
        const QByteArray png = kodiert(zweifarbig(), ".png");
        const QStringList namen{QStringLiteral("first.jpg"), QStringLiteral("second.svg"), QStringLiteral("third.jpg")};
        dateiAnlegen(ordner.filePath(namen[0]), jpeg);
        dateiAnlegen(ordner.filePath(namen[1]), png);
        dateiAnlegen(ordner.filePath(namen[2]), jpeg);
        QStringList pfade;
        for (const QString &n : namen)
            pfade << ordner.filePath(n);
        eingabe e;
        e.fotos = seitenfotos(bild::fotolisteLaden(pfade, nullptr));
        QCOMPARE(e.fotos.size(), std::size_t(3));
        QVERIFY(!e.fotos[1].alsPng); // a browser draws it as it is
        const QByteArray seite = schreiben(e);
        QCOMPARE(fotoUrl(seite, 0), "data:image/jpeg;base64," + jpeg.toBase64());
        QCOMPARE(fotoUrl(seite, 1), "data:image/png;base64," + png.toBase64());
        QCOMPARE(fotoUrl(seite, 2), "data:image/jpeg;base64," + jpeg.toBase64());
    }

    // A photo whose file changed on disk since it was opened: the page is not written, and the
    // reason names the photo and what happened to it.
    void fotoGeaendert_data()
    {
        QTest::addColumn<QString>("was");
        QTest::addColumn<QString>("grund");
        QTest::newRow("gelöscht") << "löschen" << "Foto 2 (b.jpg) wurde seit dem Öffnen gelöscht oder umbenannt.";
        QTest::newRow("ersetzt") << "ersetzen" << "Foto 2 (b.jpg) wurde seit dem Öffnen durch eine andere Datei ersetzt.";
        QTest::newRow("länger") << "anhängen" << "Foto 2 (b.jpg) wurde seit dem Öffnen verändert: Sie ist jetzt ";
        QTest::newRow("anderer Inhalt") << "Prüfsumme" << "Foto 2 (b.jpg) wurde seit dem Öffnen verändert: Ihr Inhalt ist ein anderer.";
        QTest::newRow("TIFF gelöscht") << "TIFF löschen" << "Foto 2 (b.tif) wurde seit dem Öffnen gelöscht oder umbenannt.";
        // The same bytes copied back after reading them once: still the photo that was opened.
        QTest::newRow("zurückkopiert") << "zurückkopieren" << "";
    }
    void fotoGeaendert()
    {
        QFETCH(QString, was);
        QFETCH(QString, grund);
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QString b = ordner.filePath(was.startsWith(u"TIFF") ? QStringLiteral("b.tif") : QStringLiteral("b.jpg"));
        dateiAnlegen(ordner.filePath(QStringLiteral("a.jpg")), kodiert(zweifarbig(), ".jpg"));
        dateiAnlegen(b, kodiert(zweifarbig(), was.startsWith(u"TIFF") ? ".tif" : ".jpg"));
        eingabe e;
        e.fotos = seitenfotos(bild::fotolisteLaden({ordner.filePath(QStringLiteral("a.jpg")), b}, nullptr));
        QCOMPARE(e.fotos.size(), std::size_t(2));
        if (was.endsWith(u"löschen")) {
            QVERIFY(QFile::remove(b));
        } else if (was == u"ersetzen") {
            dateiAnlegen(b + QStringLiteral(".neu"), kodiert(zweifarbig(), ".jpg"));
            QVERIFY(QFile::remove(b));
            QVERIFY(QFile::rename(b + QStringLiteral(".neu"), b));
        } else if (was == u"anhängen") {
            QFile datei(b);
            QVERIFY(datei.open(QIODevice::Append));
            datei.write("mehr");
        } else if (was == u"zurückkopieren") {
            const basis::ergebnis<quint64> gelesen = bild::fotodatei::lesen(b, e.fotos[1].stand, std::nullopt);
            QVERIFY(gelesen);
            e.fotos[1].pruefsumme = *gelesen;
            QVERIFY(QFile::copy(b, b + QStringLiteral(".kopie")));
            QVERIFY(QFile::remove(b));
            QVERIFY(QFile::rename(b + QStringLiteral(".kopie"), b));
        } else {
            e.fotos[1].pruefsumme = 12345; // read after opening: the bytes then were others
        }
        basis::ergebnis<void> r;
        const QByteArray seite = schreiben(e, &r);
        if (grund.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.satz()));
            QCOMPARE(fotoUrl(seite, 1), "data:image/jpeg;base64," + kodiert(zweifarbig(), ".jpg").toBase64());
            return;
        }
        QVERIFY(!r.ok());
        QVERIFY2(r.satz().startsWith(grund), qPrintable(r.satz()));
        if (was != u"Prüfsumme")
            QVERIFY2(r.satz().endsWith(QStringLiteral("Bitte legen Sie die Datei wieder so ab, wie sie beim Öffnen war, und speichern Sie erneut.")),
                     qPrintable(r.satz()));
    }

    // A format the browser cannot draw becomes a PNG no larger than the page can ever show,
    // however large the picture says it is.
    void pngBegrenzt_data()
    {
        QTest::addColumn<QByteArray>("groesse");
        QTest::addColumn<QSize>("png");
        QTest::newRow("30000²") << QByteArray("width=\"30000\" height=\"30000\"") << QSize(5376, 5376);
        QTest::newRow("hoch") << QByteArray("width=\"1000\" height=\"64000\"") << QSize(250, 16000);
        QTest::newRow("klein") << QByteArray("width=\"300\" height=\"200\"") << QSize(300, 200);
    }
    void pngBegrenzt()
    {
        QFETCH(QByteArray, groesse);
        QFETCH(QSize, png);
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QString svg = ordner.filePath(QStringLiteral("bild.svg"));
        dateiAnlegen(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" " + groesse + " viewBox=\"0 0 100 100\">"
                          "<rect width=\"100\" height=\"50\" fill=\"#ff0000\"/><rect y=\"50\" width=\"100\" height=\"50\" fill=\"#0000ff\"/></svg>");
        std::vector<modell::fotoliste::unbrauchbar> fehler;
        eingabe e;
        e.fotos = seitenfotos(bild::fotolisteLaden({svg}, &fehler));
        QVERIFY(fehler.empty());
        QVERIFY(e.fotos[0].alsPng);
        basis::ergebnis<void> r;
        const QByteArray seite = schreiben(e, &r);
        QVERIFY2(r.ok(), qPrintable(r.satz()));
        const QByteArray url = fotoUrl(seite, 0);
        QVERIFY(url.startsWith("data:image/png;base64,"));
        QByteArray bytes = QByteArray::fromBase64(url.mid(url.indexOf(',') + 1));
        QBuffer puffer(&bytes);
        QImageReader leser(&puffer, "PNG");
        QCOMPARE(leser.size(), png);
        // The page still lays it out by the size the picture declares.
        QVERIFY(seite.contains(QByteArray("fh[0] = Math.floor(" + groesse.split('"')[3] + " / " + groesse.split('"')[1] + " * t.width);")));
    }
    // The photos made ahead on threads come to the writer as the writer alone would make them, in
    // page order, also when one photo is far larger than all that may be held ahead, and with
    // photos that become PNGs among them.
    void vorlauf_data()
    {
        QTest::addColumn<int>("faeden");
        QTest::addColumn<qsizetype>("vorrat");
        QTest::newRow("ein Faden") << 1 << qsizetype(16 << 20);
        QTest::newRow("drei Fäden, knapp") << 3 << qsizetype(1 << 20);
        QTest::newRow("drei Fäden") << 3 << qsizetype(16 << 20);
    }

    void vorlauf()
    {
        QFETCH(int, faeden);
        QFETCH(qsizetype, vorrat);
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QString datei = ordner.filePath(QStringLiteral("gross.jpg"));
        dateiAnlegen(datei, kodiert(zweifarbig(), ".jpg") + zufallsbytes(9 << 20, 3));
        std::vector<seitenfoto> fotos = seitenfotos(bild::fotolisteLaden({datei}, nullptr));
        QCOMPARE(fotos.size(), std::size_t(1));
        for (int k = 0; k < 6; ++k) {
            fotos.push_back(k % 3 == 1 ? bildEintrag("", "image/tiff", 40, 30) : bildEintrag("", "image/jpeg", 40, 30));
            fotos.back().alsPng = k % 3 == 1;
            fotos.back().bytes = k % 3 == 1 ? kodiert(zweifarbig(), ".tif") : zufallsbytes((1 << 20) * k + k, quint32(k));
        }
        std::vector<QByteArray> soll;
        for (std::size_t k = 0; k < fotos.size(); ++k) {
            QByteArray text;
            QVERIFY(fotodatenSchreiben(fotos[k], k, [&](QByteArrayView t) { text += t; return true; }));
            soll.push_back(text);
        }
        fotovorlauf v(fotos, faeden, vorrat);
        for (std::size_t k = 0; k < fotos.size(); ++k) {
            QByteArray text;
            QVERIFY(v.schreiben(k, [&](QByteArrayView t) { text += t; return true; }));
            QVERIFY2(text == soll[k], qPrintable(QStringLiteral("Foto %1").arg(k + 1)));
        }
    }

    // A photo that fails comes to the writer with its sentence when the writer reaches it, the
    // photos before it whole; a writer that stops early ends the threads waiting with their photos.
    void vorlaufFehler()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        QStringList pfade;
        for (int k = 0; k < 4; ++k) {
            pfade << ordner.filePath(QStringLiteral("f%1.jpg").arg(k));
            dateiAnlegen(pfade.back(), kodiert(zweifarbig(), ".jpg") + zufallsbytes(3 << 20, quint32(k)));
        }
        const std::vector<seitenfoto> fotos = seitenfotos(bild::fotolisteLaden(pfade, nullptr));
        QCOMPARE(fotos.size(), std::size_t(4));
        QVERIFY(QFile::remove(pfade[2]));
        {
            fotovorlauf v(fotos, 3, 1 << 20);
            for (std::size_t k = 0; k < 2; ++k)
                QVERIFY(v.schreiben(k, [](QByteArrayView) { return true; }));
            const basis::ergebnis<void> e = v.schreiben(2, [](QByteArrayView) { return true; });
            QVERIFY(!e);
            QVERIFY2(e.satz().startsWith(QStringLiteral("Foto 3 (f2.jpg) wurde seit dem Öffnen gelöscht")), qPrintable(e.satz()));
        }
        fotovorlauf v(fotos, 3, 1 << 20);
        int stuecke = 0;
        QVERIFY(v.schreiben(0, [&](QByteArrayView) { return ++stuecke < 2; }));
        QCOMPARE(stuecke, 2);
    }
};

QTEST_GUILESS_MAIN(test_seite)
#include "test_seite.moc"
