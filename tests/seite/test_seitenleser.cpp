// Reading a feedback page back: whole pages give the same page when written again, byte for
// byte; damaged and crafted pages give one message and what is still whole; no page makes the
// reader hold more than it holds.
#include "vipsbild.h"
#include "audiotest.h"
#include "datei.h"
#include "pruefbau.h"
#include "zufall.h"
#include "zweiterlauf.h"

#include "ablauf/speichern.h"
#include "bild/bildbibliothek.h"
#include "modell/punkteliste.h"
#include "seite/base64lesen.h"
#include "seite/seitenleser.h"
#include "seite/zahltext.h"
#include "ton/konverter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <vips/vips8>

#include <cstdio>
#include <functional>

using namespace seite;

using namespace std::chrono_literals;

namespace {

using umbau = std::function<QByteArray(const QByteArray &)>;

QByteArray kodiert(const vips::VImage &bild, const char *endung)
{
    return vipsKodiert(bild, endung);
}

// Constants in a three-element vector give three bands of the size of the black one-band image.
// The cast brings them to 8 bits, and the copy tags the result as sRGB, so that the encoders and
// the header reader meet an ordinary colour picture.
vips::VImage farbbild(int breite, int hoehe, double r, double g, double b)
{
    return vips::VImage::black(breite, hoehe).new_from_image(std::vector<double>{r, g, b}).cast(VIPS_FORMAT_UCHAR).copy(
        vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// `medientyp`, `breite` and `hoehe` are taken as given and not checked against `bytes`; the caller
// keeps them in step. With `alsPng` the page holds a PNG made from `bytes` instead of `bytes`
// themselves, which is how the TIFF gets in.
seitenfoto bildEintrag(const QByteArray &bytes, const char *typ, int breite, int hoehe, bool alsPng = false)
{
    seitenfoto f;
    f.name = QStringLiteral("bild");
    f.medientyp = typ;
    f.pixel = QSize(breite, hoehe);
    f.bytes = bytes;
    f.alsPng = alsPng;
    return f;
}

// A failed write comes back as an empty array, with the reason as a warning in the test log.
// Callers that need a page therefore check for `isEmpty()` before they go on.
QByteArray schreiben(const std::vector<seitenfoto> &fotos, const std::vector<seitenpunkt> &punkte, zeilenende ende)
{
    QByteArray seite;
    QBuffer puffer(&seite);
    puffer.open(QIODevice::WriteOnly);
    const basis::ergebnis<void> r = seiteSchreiben(puffer, fotos, punkte, ende);
    if (!r.ok())
        qWarning("Seite nicht geschrieben: %s", qPrintable(r.satz()));
    return r.ok() ? seite : QByteArray();
}

basis::ergebnis<geleseneseite> lesen(const QByteArray &seite)
{
    // QBuffer takes a pointer to a non-const array, hence the copy. Buffer and copy are gone when
    // this returns, while the tests still load photos from the result, so what was read must not
    // lean on the device it came from.
    QByteArray kopie = seite;
    QBuffer puffer(&kopie);
    puffer.open(QIODevice::ReadOnly);
    // The name given here is the one the messages quote: `beschaedigt` expects each of them to
    // start with it.
    return seiteLesen(puffer, QStringLiteral("feedback.html"));
}

// The one message of a read: what is wrong with a page, or why the file is none.
QString meldung(const basis::ergebnis<geleseneseite> &e)
{
    // An empty text means a page that was read without any complaint. A page that opened with
    // losses gives its `schaden`, and a file that is no page gives the sentence of the error.
    return e ? e->schaden : e.satz();
}

// The page written again from what was read.
QByteArray wiederSchreiben(const geleseneseite &s)
{
    // The line ending found while reading goes back into the writer. Without it a CR LF page would
    // come back with LF and the comparison byte for byte would fail.
    return schreiben(seitenfotos(s, QStringLiteral("feedback.html")), seitenpunkte(s), s.ende);
}

// Where the line that starts with `anfang` (after a line end) ends, before its line end.
qsizetype zeilenschluss(const QByteArray &seite, const QByteArray &anfang)
{
    // The line feed in front ties the match to the start of a line, so the same text further
    // inside a line is passed over. The very first line of a page cannot be found this way.
    const qsizetype von = seite.indexOf(QByteArray("\n" + anfang));
    // This helper returns a value and cannot use QVERIFY, so a start that does not occur ends the
    // program with the text that was looked for.
    if (von < 0)
        qFatal("Zeile „%s“ fehlt", anfang.constData());
    qsizetype bis = seite.indexOf('\n', von + 1);
    // With CR LF the carriage return belongs to the line end as well. Stepping over it gives the
    // same meaning for both endings: a page cut at the returned offset holds the whole text of the
    // line and nothing of its end.
    if (seite[bis - 1] == '\r')
        --bis;
    return bis;
}

// Takes the line out together with its line end, so the following lines move up and no blank line
// is left behind. `anfang` has to stand at the start of a line, after another line.
QByteArray zeileOhne(const QByteArray &seite, const QByteArray &anfang)
{
    const qsizetype von = seite.indexOf(QByteArray("\n" + anfang)) + 1;
    const qsizetype bis = seite.indexOf('\n', von) + 1;
    return seite.left(von) + seite.mid(bis);
}

QByteArray ersetzt(QByteArray seite, const QByteArray &alt, const QByteArray &neu)
{
    // The text to replace must stand in the page exactly once. With no match the test would read
    // an undamaged page, and with two it would damage more than the row says, so both end the
    // program instead of giving a misleading result.
    if (seite.count(alt) != 1)
        qFatal("„%s“ steht %lld-mal in der Seite", alt.constData(), static_cast<long long>(seite.count(alt)));
    return seite.replace(alt, neu);
}

// The Base64 text of the data URL on the line that starts with `anfang`.
std::pair<qsizetype, qsizetype> daten(const QByteArray &seite, const QByteArray &anfang)
{
    // First the start of the line, then the first `;base64,` from there on; its 8 characters are
    // skipped. The result is the offset of the first Base64 character and the number of characters
    // up to the closing quotation mark, so `first + second` is the offset of that mark.
    const qsizetype zeile = seite.indexOf(QByteArray("\n" + anfang)) + 1;
    const qsizetype von = seite.indexOf(";base64,", zeile) + 8;
    return {von, seite.indexOf('"', von) - von};
}

// What a page read in a process of its own gave, with the growth of that process's peak memory
// over what it held before: a fresh process's peak is its own, where this one's holds whatever the
// tests before did (Windows cannot reset it).
struct gemessen
{
    double zuwachsMb = -1; // −1: not measured
    bool istSeite = false;
    int fotos = -1;
    QString meldung;
};

// The other side: this program started as `test_seitenleser --spitze SEITE` reads the page and
// writes the growth, whether it is a page, the number of photos and the message, one a line.
int spitzeMessen(const QStringList &argumente)
{
    // The stand before the read is the base line: the growth is the peak afterwards minus what was
    // in use here. Anything large allocated before this line is left out of the figure as long as
    // it is still held.
    const speicherstand vorher = speicherLesen();
    const basis::ergebnis<geleseneseite> s = seiteLesen(argumente.value(0));
    const speicherstand nachher = speicherLesen();
    // The exit code other than 0 makes `spitzeBeimLesen` hand back its defaults, and the tests
    // then fail at `zuwachsMb >= 0` instead of judging a number that means nothing.
    if (vorher.jetzt < 0 || nachher.spitze < 0)
        return 2; // nothing to measure with
    // The order of these four lines is the protocol that `spitzeBeimLesen` takes apart by
    // position, so both sides change together. `simplified()` folds line breaks inside the message
    // into spaces; otherwise a message of several lines would be cut off after its first.
    std::printf("%.3f\n%d\n%d\n%s\n", double(nachher.spitze - vorher.jetzt) / 1024.0, int(s.ok()),
                s ? int(s->fotos.size()) : 0, meldung(s).simplified().toUtf8().constData());
    return 0;
}

// Runs `spitzeMessen` in a new process of this same program and parses its output. Whatever goes
// wrong on the way, the result keeps `zuwachsMb` at −1, so callers check that field before the
// others.
gemessen spitzeBeimLesen(const QString &pfad)
{
    gemessen m;
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--spitze"), pfad});
    // The child gets two minutes, which has to be enough for a file of 3 GiB. When the time is up,
    // the destructor of `p` kills the process on return.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("Die Messung endete mit %d: %s", p.exitCode(), p.readAllStandardError().constData());
        return m;
    }
    // The output ends with a line feed, so a complete answer splits into five pieces, the last of
    // them empty. The `trimmed()` calls below take away the carriage return that Windows puts
    // before each line feed in text output.
    const QList<QByteArray> zeilen = p.readAllStandardOutput().split('\n');
    if (zeilen.size() < 4)
        return m;
    m.zuwachsMb = zeilen[0].trimmed().toDouble();
    m.istSeite = zeilen[1].trimmed() == "1";
    m.fotos = zeilen[2].trimmed().toInt();
    m.meldung = QString::fromUtf8(zeilen[3].trimmed());
    return m;
}

// Compares the picture data by content: `lesen()` fetches the bytes of both photos, so this also
// shows that they can still be loaded after the read has ended.
bool gleich(const gelesenesfoto &a, const gelesenesfoto &b)
{
    return a.medientyp == b.medientyp && a.pixel == b.pixel && *a.bytes.lesen() == *b.bytes.lesen();
}

// The photo number is left out on purpose: when a photo is lost, the ones after it move up and
// their points get a smaller number. `beschaedigt` checks the number separately through `woher`.
// Both the texts and the doubles count, since a changed text with the same value would already
// change the page.
bool gleich(const gelesenerpunkt &a, const gelesenerpunkt &b)
{
    return a.horizontaltext == b.horizontaltext && a.vertikaltext == b.vertikaltext && a.horizontal == b.horizontal
           && a.vertikal == b.vertikal && a.farbe == b.farbe && a.mp3 == b.mp3;
}

} // namespace

// Lets a function travel as a column of a test table and come back through QFETCH. The macro
// specialises a template of Qt, so it has to stand at global scope, outside the unnamed namespace
// above.
Q_DECLARE_METATYPE(umbau)

class test_seitenleser : public QObject
{
    Q_OBJECT

    // The page every damage starts from: a JPEG, a PNG and a TIFF (embedded as PNG), and four
    // points with real MP3s whose Base64 ends in each padding.
    std::vector<seitenfoto> fotos;
    // Photo numbers in here count from 0, while the messages of reader and writer count from 1:
    // the point at index 2 lies on photo 1 and is reported as point 3 on photo 2.
    std::vector<seitenpunkt> punkte;
    // Written with LF. The search texts of `beschaedigt_data` contain bare `\n` and would not be
    // found in a CR LF page.
    QByteArray seite;
    // What the reader makes of the undamaged page. The tests for damage compare against this and
    // not against `fotos`, because the TIFF is a PNG once it has been through the page.
    geleseneseite heil;

private Q_SLOTS:
    // Qt Test runs this before the first test and before the first data function, and skips the
    // tests if it fails. The later tests can therefore rely on `fotos`, `punkte`, `seite` and
    // `heil`; they copy what they change, since the members are shared.
    void initTestCase()
    {
        // Has to come before `farbbild` and the encoders are used below.
        bild::bildbibliothek::sicherstellen();
        ton::klang ton;
        ton.samples = audiotest::sinus(440, 0.15);
        const basis::ergebnis<QByteArray> mp3 = ton::alsMp3(ton, QString(), 30s);
        QVERIFY2(mp3, qPrintable(mp3.satz()));
        // Lengths 1, 2 and 0 modulo 3: "==", "=" and no padding.
        std::vector<QByteArray> mp3s;
        // The length modulo 3 decides the padding: 1 byte over gives two characters and `==`, 2
        // bytes over give three and `=`, and a multiple of 3 needs none. The first recording must
        // end in `==`, because the row with the set padding bits changes the character in front of
        // it.
        for (int rest : {1, 2, 0, 1}) {
            // Recording number n gets n bytes of value n behind the MP3 data, before the filling
            // up to the wanted length. So no two recordings are equal and a point with another
            // point's recording is noticed. The additions stand at the end, where the start that
            // marks an MP3 stays as it was.
            QByteArray m = *mp3 + QByteArray(int(mp3s.size()), char(mp3s.size()));
            while (m.size() % 3 != rest)
                m += char(0x55);
            mp3s.push_back(m);
        }
        // Three different sizes, so a size given to the wrong photo shows. The rows below search
        // for them as height over width: the photo of 40 × 30 stands in the page as `Math.floor(30
        // / 40`.
        fotos = {bildEintrag(kodiert(farbbild(40, 30, 200, 120, 40), ".jpg"), "image/jpeg", 40, 30),
                 bildEintrag(kodiert(farbbild(30, 40, 20, 120, 240), ".png"), "image/png", 30, 40),
                 bildEintrag(kodiert(farbbild(50, 20, 90, 200, 90), ".tif"), "image/tiff", 50, 20, true)};
        // The spread over the photos explains the counts further down: photos 1 and 2 carry one
        // point each, photo 3 carries two. Losing photo 2 leaves 3 points, losing photo 3 leaves
        // 2. The places include both the lowest horizontal value, 0.0, and the highest vertical
        // one, 1.0.
        punkte = {{{0, 0.0, 1.0, modell::rotDunkel}, mp3s[0]},
                  {{2, 19.0 / 42.0, 0.0001, modell::gruenDunkel}, mp3s[1]},
                  {{1, 0.875, 0.5, modell::rotDunkel}, mp3s[2]},
                  {{2, 5e-05, 0.25, modell::gruenDunkel}, mp3s[3]}};
        seite = schreiben(fotos, punkte, zeilenende::lf);
        QVERIFY(!seite.isEmpty());
        const basis::ergebnis<geleseneseite> gelesen = lesen(seite);
        // `heil` is the yardstick of the later tests, so it is taken over only from a read that
        // reports no damage at all.
        QVERIFY2(gelesen && gelesen->schaden.isEmpty(), qPrintable(meldung(gelesen)));
        heil = *gelesen;
        QCOMPARE(heil.fotos.size(), std::size_t(3));
        QCOMPARE(heil.punkte.size(), std::size_t(4));
    }

    // Written, read, written again: the same bytes. What was read is what was written: the
    // photos' own bytes (the TIFF as the PNG the page holds), the sizes, the number texts, the MP3s.
    void rundreise_data()
    {
        QTest::addColumn<zeilenende>("ende");
        QTest::addColumn<int>("punktzahl");
        QTest::addColumn<bool>("eigeneTexte");
        QTest::addColumn<bool>("grossesFoto");
        QTest::newRow("LF") << zeilenende::lf << 4 << false << false;
        QTest::newRow("CR LF") << zeilenende::crlf << 4 << false << false;
        QTest::newRow("ohne Punkte") << zeilenende::lf << 0 << false << false;
        QTest::newRow("Zahltexte wie geschrieben") << zeilenende::lf << 4 << true << false;
        // Two points are enough here; the row is about the large photo, together with the two-byte
        // line end.
        QTest::newRow("Foto über mehrere Puffer") << zeilenende::crlf << 2 << false << true;
    }

    void rundreise()
    {
        QFETCH(zeilenende, ende);
        QFETCH(int, punktzahl);
        QFETCH(bool, eigeneTexte);
        QFETCH(bool, grossesFoto);
        std::vector<seitenfoto> f = fotos;
        if (grossesFoto) {
            // Noise that compresses badly: its Base64 text is twice as long as the reader's buffer.
            const auto rauschen = [] { return vips::VImage::gaussnoise(2000, 1500, vips::VImage::option()->set("sigma", 80.0)); };
            // Each call of the lambda makes new noise, so the three bands have nothing in common
            // that the JPEG encoder could save on, and `Q=100` keeps nearly all of it. The cast
            // clips to 0–255. The photo replaces the PNG, so photos that fit into one buffer stand
            // before and after it.
            f[1] = bildEintrag(kodiert(rauschen().bandjoin({rauschen(), rauschen()}).cast(VIPS_FORMAT_UCHAR), ".jpg[Q=100]"), "image/jpeg", 2000, 1500);
            // Guards the premise of this row: 3 << 20 is 3145728 bytes, which is 4194304
            // characters of Base64. If an encoder packed the noise tighter, the photo might fit
            // into fewer buffers and the row would no longer test what its name says.
            QVERIFY2(f[1].bytes.size() > 3 << 20, qPrintable(QString::number(f[1].bytes.size())));
        }
        // Takes the first `punktzahl` points, so the number may be 0 but not more than there are
        // in `punkte`.
        std::vector<seitenpunkt> p(punkte.begin(), punkte.begin() + punktzahl);
        if (eigeneTexte) {
            // Texts the writer would not choose but that read back as the same doubles.
            p[0].horizontaltext = "0.000";
            // 1e-4 and 0.0001 are the same double, so the writer has to accept the text. The last
            // one below has more digits than a double can hold and rounds to exactly 0.25. These
            // texts need four points, which the row with `eigeneTexte` provides.
            p[1].vertikaltext = "1e-4";
            p[2].horizontaltext = "8.75E-1";
            p[3].vertikaltext = "0.2500000000000000001";
        }
        const QByteArray erste = schreiben(f, p, ende);
        QVERIFY(!erste.isEmpty());
        const basis::ergebnis<geleseneseite> gelesen = lesen(erste);
        QVERIFY(gelesen);
        const geleseneseite &s = *gelesen;
        QVERIFY2(s.schaden.isEmpty(), qPrintable(s.schaden));
        QVERIFY(s.probleme.isEmpty());
        QCOMPARE(s.ende, ende);
        QCOMPARE(s.fotos.size(), f.size());
        for (std::size_t k = 0; k < f.size(); ++k) {
            QCOMPARE(s.fotos[k].pixel, f[k].pixel);
            // The page holds a converted picture here, so there are no original bytes to compare
            // with. Instead the header of the data read must lead to the PNG loader of libvips,
            // which shows that the data is what the media type says.
            if (f[k].alsPng) {
                QCOMPARE(s.fotos[k].medientyp, QByteArray("image/png"));
                QCOMPARE(bild::bildbibliothek::kopfLesen(*s.fotos[k].bytes.lesen())->lader, QStringLiteral("pngload_buffer"));
            } else {
                QCOMPARE(s.fotos[k].medientyp, f[k].medientyp);
                QCOMPARE(*s.fotos[k].bytes.lesen(), f[k].bytes);
            }
        }
        QCOMPARE(s.punkte.size(), p.size());
        for (std::size_t i = 0; i < p.size(); ++i) {
            const gelesenerpunkt &g = s.punkte[i];
            QCOMPARE(g.fotonummer, p[i].fotonummer);
            QCOMPARE(g.horizontal, p[i].horizontal);
            QCOMPARE(g.vertikal, p[i].vertikal);
            // An empty text in a `seitenpunkt` leaves the choice to the writer, which then uses
            // `zahltext`; a text that was given must come back character for character.
            QCOMPARE(g.horizontaltext, p[i].horizontaltext.isEmpty() ? zahltext(p[i].horizontal) : p[i].horizontaltext);
            QCOMPARE(g.vertikaltext, p[i].vertikaltext.isEmpty() ? zahltext(p[i].vertikal) : p[i].vertikaltext);
            QCOMPARE(g.farbe, p[i].farbe);
            QCOMPARE(g.mp3, p[i].mp3);
        }
        // The real round trip. It also covers the TIFF: on the second writing its PNG is embedded
        // as it was read, so it may not be converted or compressed anew.
        QCOMPARE(wiederSchreiben(s), erste);
    }

    // The texts kept from a page are written only when they are numbers that read back as the
    // point's doubles: nothing else can reach the page's script through them.
    void fremdeZahltexte_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("Skript") << QByteArray("0.5);alert(1");
        QTest::newRow("andere Zahl") << QByteArray("0.25");
        QTest::newRow("NaN") << QByteArray("NaN");
    }

    void fremdeZahltexte()
    {
        QFETCH(QByteArray, text);
        std::vector<seitenpunkt> p = {punkte[0]};
        // The place is 0.5 so that the script row starts with exactly the right number: a check
        // that stops reading at the first foreign character would let it through. The row with
        // 0.25 is a proper number and fails only because it is not this point's.
        p[0].horizontal = 0.5;
        p[0].horizontaltext = text;
        QByteArray ziel;
        QBuffer puffer(&ziel);
        puffer.open(QIODevice::WriteOnly);
        const basis::ergebnis<void> r = seiteSchreiben(puffer, fotos, p, zeilenende::lf);
        QVERIFY(!r.ok());
        QCOMPARE(r.satz(), QStringLiteral("Punkt 1 hat keine gültige Lage."));
        // The refusal has to come before the first byte goes to the device; half a page must not
        // be left behind there.
        QVERIFY(ziel.isEmpty());
    }

    // Through the file: saved with QSaveFile, recognised by its content under any name, read, saved again.
    void rundreiseDatei()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        // The ending is none of a web page, so `seiteErkennen` cannot get its answer from the
        // name.
        const QString erste = ordner.filePath(QStringLiteral("alt.bild"));
        const QString zweite = ordner.filePath(QStringLiteral("feedback.html"));
        QVERIFY(ablauf::seiteSpeichern(erste, fotos, punkte, zeilenende::crlf));
        QVERIFY(seiteErkennen(erste));
        const basis::ergebnis<geleseneseite> s = seiteLesen(erste);
        QVERIFY2(s && s->schaden.isEmpty(), qPrintable(meldung(s)));
        QVERIFY(ablauf::seiteSpeichern(zweite, seitenfotos(*s, QStringLiteral("alt.bild")), seitenpunkte(*s), s->ende));
        // Both files are compared as raw bytes, without text mode, so that a line end changed on
        // the way would show.
        QFile a(erste), b(zweite);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());

        QFile bild(ordner.filePath(QStringLiteral("bild.html")));
        QVERIFY(bild.open(QIODevice::WriteOnly));
        bild.write(fotos[0].bytes);
        // Closing brings the buffered bytes to disk; before that `seiteErkennen` could find an
        // empty file and give the right answer for the wrong reason.
        bild.close();
        QVERIFY(!seiteErkennen(bild.fileName()));
        // For a folder and for a file that does not exist the answer is a plain no, without an
        // error; `dateifehler` covers the sentences `seiteLesen` has for them.
        QVERIFY(!seiteErkennen(ordner.path()));
        QVERIFY(!seiteErkennen(ordner.filePath(QStringLiteral("gibtsnicht.html"))));
    }

    void dateifehler_data()
    {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("gibt es nicht") << QStringLiteral("/gibt/es/nicht.html") << QStringLiteral("„nicht.html“ gibt es nicht.");
        // The folder for temporary files exists on each system but has a different name, so the
        // expected sentence is built from its last part.
        const QString temp = QDir::tempPath();
        QTest::newRow("Ordner") << temp << QStringLiteral("„%1“ ist ein Ordner, keine Feedback-Seite.").arg(QFileInfo(temp).fileName());
#ifndef Q_OS_WIN
        // A device that gives zeros without end: the kind of file has to be checked before
        // reading, as waiting for its end would take forever.
        QTest::newRow("Gerät") << QStringLiteral("/dev/zero") << QStringLiteral("„zero“ ist keine gewöhnliche Datei.");
#endif
    }

    void dateifehler()
    {
        QFETCH(QString, pfad);
        QFETCH(QString, meldung);
        const basis::ergebnis<geleseneseite> s = seiteLesen(pfad);
        QVERIFY(!s);
        QCOMPARE(s.satz(), meldung);
    }

    // Damaged and crafted pages: each gives one message naming the file and what is wrong, and
    // exactly the photos and points that are still whole, unchanged. What was read writes a whole
    // page that reads back without a word.
    void beschaedigt_data()
    {
        QTest::addColumn<umbau>("aendern");
        QTest::addColumn<bool>("istSeite");
        QTest::addColumn<int>("fotozahl");
        QTest::addColumn<int>("punktzahl");
        QTest::addColumn<QStringList>("worte");

        // The builders return functions and change nothing yet: the data function only fills the
        // table, and `beschaedigt` applies the function to `seite` when its row runs. `stelle`
        // counts from the first Base64 character of the line, not from the start of the line.
        const auto zeichenErsetzen = [](const QByteArray &anfang, qsizetype stelle, char c) {
            return umbau([=](const QByteArray &s) -> QByteArray {
                QByteArray t = s;
                t[daten(s, anfang).first + stelle] = c;
                return t;
            });
        };
        // Puts another text in place of the whole Base64 text; it may be shorter or longer, since
        // the closing quotation mark and what follows are joined on again.
        const auto datenErsetzen = [](const QByteArray &anfang, const QByteArray &neu) {
            return umbau([=](const QByteArray &s) -> QByteArray {
                const auto [von, n] = daten(s, anfang);
                return s.left(von) + neu + s.mid(von + n);
            });
        };
        const auto tauschen = [](const QByteArray &alt, const QByteArray &neu) {
            return umbau([=](const QByteArray &s) -> QByteArray { return ersetzt(s, alt, neu); });
        };
        // Removes one line after the other. Each search runs on the page as the previous removal
        // left it, so the order of the starts does not matter.
        const auto ohne = [](const QByteArrayList &anfaenge) {
            return umbau([=](const QByteArray &s) -> QByteArray {
                QByteArray t = s;
                for (const QByteArray &a : anfaenge)
                    t = zeileOhne(t, a);
                return t;
            });
        };
        const QString keine = QStringLiteral("ist keine Feedback-Seite von Klangmal");

        // The second argument fixes the byte sequence, so each run meets the same garbage and a
        // failure can be repeated.
        QTest::newRow("Binärdaten") << umbau([](const QByteArray &) -> QByteArray { return zufallsbytes(5000, 1); }) << false << 0 << 0 << QStringList{keine};
        QTest::newRow("leer") << umbau([](const QByteArray &) -> QByteArray { return QByteArray(); }) << false << 0 << 0 << QStringList{keine};
        QTest::newRow("fremdes HTML") << umbau([](const QByteArray &) -> QByteArray { return QByteArray("<!DOCTYPE html>\n\n<html>\n<body>Hallo</body>\n</html>\n"); })
                                      << false << 0 << 0 << QStringList{keine};
        QTest::newRow("ein Bild") << umbau([this](const QByteArray &) -> QByteArray { return fotos[0].bytes; }) << false << 0 << 0 << QStringList{keine};
        // With the head complete the file counts as a page, so the read succeeds although nothing
        // in it can be opened; the message says both.
        QTest::newRow("nur der Kopf") << umbau([](const QByteArray &s) -> QByteArray { return s.left(s.indexOf("<p align")); }) << true << 0 << 0
                                      << QStringList{QStringLiteral("bricht vor ihrem Ende ab"), QStringLiteral("Nichts davon lässt sich öffnen")};
        // The lines of the recordings come before those of the pictures, and the sizes, places and
        // colours come last. So this cut leaves photo 1 with its data but without its size, photo
        // 2 with half its data, and point 1 with its recording and nothing else.
        QTest::newRow("mitten im zweiten Foto abgeschnitten")
            << umbau([](const QByteArray &s) -> QByteArray { return s.left(daten(s, "foto[1].src").first + 100); }) << true << 0 << 0
            << QStringList{QStringLiteral("bricht vor ihrem Ende ab"), QStringLiteral("Foto 1 ist unbrauchbar: seine Größe fehlt."),
                           QStringLiteral("Foto 2 ist unbrauchbar: die Base64-Daten seines Bildes sind beschädigt."),
                           QStringLiteral("Punkt 1 ist unbrauchbar: seine Lage fehlt; seine Farbe fehlt."), QStringLiteral("Nichts davon lässt sich öffnen.")};

        QTest::newRow("Bilddaten mit fremdem Zeichen") << zeichenErsetzen("foto[1].src", 20, '!') << true << 2 << 3
                                                       << QStringList{QStringLiteral("Foto 2 ist unbrauchbar: die Base64-Daten seines Bildes sind beschädigt"),
                                                                      QStringLiteral("Punkt 3 ist unbrauchbar: sein Foto 2 ist unbrauchbar")};
        // A zero byte must count as a foreign character like any other and not as the end of the
        // text, where a treatment as C string would stop.
        QTest::newRow("Bilddaten mit Nullbyte") << zeichenErsetzen("foto[0].src", 0, '\0') << true << 2 << 3
                                                << QStringList{QStringLiteral("Foto 1 ist unbrauchbar"), QStringLiteral("Punkt 1 ist unbrauchbar")};
        // The number of characters is then no longer a multiple of four. Two points are lost with
        // this photo, the second and the fourth.
        QTest::newRow("Bilddaten um ein Zeichen zu kurz")
            << umbau([](const QByteArray &s) -> QByteArray { const auto [von, n] = daten(s, "foto[2].src"); return s.left(von + n - 1) + s.mid(von + n); })
            << true << 2 << 2 << QStringList{QStringLiteral("Foto 3 ist unbrauchbar"), QStringLiteral("Punkt 2 ist unbrauchbar"), QStringLiteral("Punkt 4 ist unbrauchbar")};
        QTest::newRow("Aufnahme mit gesetzten Füllbits")
            << umbau([](const QByteArray &s) -> QByteArray {
                   const auto [von, n] = daten(s, "<audio id=\"0\"");
                   QByteArray t = s;
                   // Holds because the first recording was made with a length of 1 modulo 3.
                   Q_ASSERT(t.mid(von + n - 2, 2) == "==");
                   char &c = t[von + n - 3]; // its low four bits are padding
                   // Before `==` a character carries two bits of data and four that must be zero,
                   // which leaves the values 0, 16, 32 and 48: `A`, `Q`, `g` and `w`. The next
                   // letter sets the lowest bit, as from `Q` (16) to `R` (17). A lenient decoder
                   // gives the same byte for both, but writing it again would give `Q`, so the
                   // page would silently change.
                   c = c == 'A' ? 'B' : c == 'Q' ? 'R' : c == 'g' ? 'h' : c == 'w' ? 'x' : c;
                   return t;
               })
            << true << 3 << 3 << QStringList{QStringLiteral("Punkt 1 ist unbrauchbar: die Base64-Daten seiner Aufnahme sind beschädigt")};
        QTest::newRow("Füllzeichen mitten in der Aufnahme") << zeichenErsetzen("<audio id=\"1\"", 40, '=') << true << 3 << 3
                                                            << QStringList{QStringLiteral("Punkt 2 ist unbrauchbar")};
        // The Base64 is in order here; it is the decoded content that does not begin as an MP3.
        QTest::newRow("Aufnahme kein MP3") << datenErsetzen("<audio id=\"2\"", QByteArray("RIFF....WAVEfmt ").toBase64()) << true << 3 << 3
                                           << QStringList{QStringLiteral("Punkt 3 ist unbrauchbar: seine Aufnahme ist kein MP3")};
        QTest::newRow("Aufnahme als Verweis")
            << umbau([](const QByteArray &s) -> QByteArray {
                   // The search begins at the line of the fourth recording, so the other
                   // recordings keep their data. The link replaces the complete data URL up to the
                   // closing quotation mark.
                   const qsizetype von = s.indexOf("data:audio/mp3;base64,", s.indexOf("<audio id=\"3\""));
                   return s.left(von) + "http://example.org/ton.mp3" + s.mid(s.indexOf('"', von));
               })
            << true << 3 << 3 << QStringList{QStringLiteral("Punkt 4 ist unbrauchbar: seine Aufnahme ist kein MP3")};
        QTest::newRow("Aufnahme fehlt") << ohne({"<audio id=\"1\""}) << true << 3 << 3 << QStringList{QStringLiteral("Punkt 2 ist unbrauchbar: seine Aufnahme fehlt")};
        QTest::newRow("Aufnahme doppelt")
            << umbau([](const QByteArray &s) -> QByteArray {
                   const qsizetype von = s.indexOf("<audio id=\"0\"");
                   // The line is taken with its line end, so the copy stands on a line of its own.
                   // Even though both are equal, the reader does not pick one of them: the point
                   // is given up.
                   const QByteArray zeile = s.mid(von, s.indexOf('\n', von) + 1 - von);
                   return s.left(von) + zeile + zeile + s.mid(von + zeile.size());
               })
            << true << 3 << 3 << QStringList{QStringLiteral("Punkt 1 ist unbrauchbar: seine Aufnahme steht mehrfach in der Seite")};
        // Here the size line of the photo stays, so the photo is known and lacks its data. In the
        // next row both lines go, and the message says that the photo itself is missing.
        QTest::newRow("Bilddaten fehlen") << ohne({"foto[2].src"}) << true << 2 << 2
                                          << QStringList{QStringLiteral("Foto 3 ist unbrauchbar: seine Bilddaten fehlen"),
                                                         QStringLiteral("Punkt 2 ist unbrauchbar: sein Foto 3 ist unbrauchbar")};
        QTest::newRow("Foto ganz entfernt") << ohne({"foto[1].src", "  fh[1]"}) << true << 2 << 3
                                            << QStringList{QStringLiteral("Foto 2 fehlt."), QStringLiteral("Punkt 3 ist unbrauchbar: sein Foto 2 fehlt")};
        QTest::newRow("kein Bild") << datenErsetzen("foto[0].src", QByteArray("kein Bild").toBase64()) << true << 2 << 3
                                   << QStringList{QStringLiteral("Foto 1 ist unbrauchbar: seine Bilddaten sind kein lesbares Bild")};
        // The rules of picture files: a strip far taller than wide, SVG given out as PNG.
        QTest::newRow("Streifen 2 × 5000") << datenErsetzen("foto[1].src", kodiert(farbbild(2, 5000, 20, 120, 240), ".png").toBase64()) << true << 2 << 3
                                           << QStringList{QStringLiteral("Foto 2 ist unbrauchbar: seine Größe 2 × 5000 öffnet Klangmal nicht")};
        // The drawing has the same size as the photo it replaces, 30 × 40, so the size gives no
        // hint and the difference between content and media type has to be noticed.
        QTest::newRow("SVG als PNG")
            << datenErsetzen("foto[1].src", QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"40\"><rect width=\"30\" height=\"40\"/></svg>").toBase64())
            << true << 2 << 3 << QStringList{QStringLiteral("Foto 2 ist unbrauchbar: seine Bilddaten sind image/svg+xml, nicht image/png")};
        QTest::newRow("Medientyp kein Bild") << tauschen("foto[1].src = \"data:image/png;base64,", "foto[1].src = \"data:text/html;base64,") << true << 2 << 3
                                             << QStringList{QStringLiteral("Foto 2 ist unbrauchbar: es hat keinen Bild-Medientyp")};
        // The type still begins with `image/`, so looking at its beginning is not enough. Put back
        // into a page, the quotation mark would close the string and what follows would become
        // markup or script.
        QTest::newRow("Medientyp mit Anführungszeichen") << tauschen("data:image/jpeg;base64,", "data:image/jpeg\" onerror=\"alert(1);base64,") << true << 2 << 3
                                                         << QStringList{QStringLiteral("Foto 1 ist unbrauchbar: es hat keinen Bild-Medientyp")};

        QTest::newRow("Lage ist Skript") << tauschen("px[0] = Math.floor(0.0 * t.width);", "px[0] = Math.floor(alert(1) * t.width);") << true << 3 << 3
                                         << QStringList{QStringLiteral("Punkt 1 ist unbrauchbar: seine waagrechte Lage (Zeile")};
        QTest::newRow("Lage NaN") << tauschen("Math.floor(0.25 * fh[2]", "Math.floor(NaN * fh[2]") << true << 3 << 3
                                  << QStringList{QStringLiteral("Punkt 4 ist unbrauchbar: seine senkrechte Lage (Zeile")};
        // Well formed as a number, but too large for a double, so it must not pass as infinity.
        QTest::newRow("Lage 1e999") << tauschen("Math.floor(0.5 * fh[1]", "Math.floor(1e999 * fh[1]") << true << 3 << 3
                                    << QStringList{QStringLiteral("Punkt 3 ist unbrauchbar: seine senkrechte Lage (Zeile"), QStringLiteral("ist keine Zahl")};
        // The two directions differ at their upper end: a horizontal place must be below 1, while
        // a vertical one may be exactly 1.0, as the first point shows in the undamaged page. The
        // text searched for is 19.0 / 42.0 as the writer puts it.
        QTest::newRow("waagrecht 1.0") << tauschen("Math.floor(0.4523809523809524 * t.width)", "Math.floor(1.0 * t.width)") << true << 3 << 3
                                       << QStringList{QStringLiteral("Punkt 2 ist unbrauchbar: seine waagrechte Lage 1.0 liegt außerhalb des Fotos")};
        QTest::newRow("waagrecht negativ") << tauschen("Math.floor(0.875 * t.width)", "Math.floor(-0.125 * t.width)") << true << 3 << 3
                                           << QStringList{QStringLiteral("Punkt 3 ist unbrauchbar: seine waagrechte Lage -0.125 liegt außerhalb des Fotos")};
        QTest::newRow("senkrecht 1.5") << tauschen("Math.floor(1.0 * fh[0]", "Math.floor(1.5 * fh[0]") << true << 3 << 3
                                       << QStringList{QStringLiteral("Punkt 1 ist unbrauchbar: seine senkrechte Lage 1.5 liegt außerhalb des Fotos")};
        QTest::newRow("senkrecht negativ") << tauschen("Math.floor(1.0 * fh[0]", "Math.floor(-0.1 * fh[0]") << true << 3 << 3
                                           << QStringList{QStringLiteral("Punkt 1 ist unbrauchbar: seine senkrechte Lage -0.1 liegt außerhalb")};
        // The vertical place adds the heights of the photos before and the photo's own index:
        // `fh[0] + 1` for index 1, seven heights and 7 for index 7. This line is thus correctly
        // formed, and the point fails only because there is no photo with index 7, number 8 in the
        // message.
        QTest::newRow("Punkt auf einem Foto, das es nicht gibt")
            << tauschen("* fh[1] + fh[0] + 1);", "* fh[7] + fh[0] + fh[1] + fh[2] + fh[3] + fh[4] + fh[5] + fh[6] + 7);") << true << 3 << 3
            << QStringList{QStringLiteral("Punkt 3 ist unbrauchbar: sein Foto 8 fehlt")};
        // Names the height of the photo itself where that of the photo before belongs. The reader
        // compares the whole sum with the photo number and does not take the number alone from
        // `fh[1]`.
        QTest::newRow("Höhensumme falsch") << tauschen("* fh[1] + fh[0] + 1);", "* fh[1] + fh[1] + 1);") << true << 3 << 3
                                           << QStringList{QStringLiteral("Punkt 3 ist unbrauchbar: seine senkrechte Lage (Zeile"), QStringLiteral("unlesbar")};
        // Twenty nines are about 1e20, more than 64 bits hold (about 1.8e19), so the conversion
        // must fail and not wrap round to some size that looks usable.
        QTest::newRow("riesige Größe") << tauschen("\n  fh[0] = Math.floor(30 / 40", "\n  fh[0] = Math.floor(99999999999999999999 / 40") << true << 2 << 3
                                       << QStringList{QStringLiteral("Foto 1 ist unbrauchbar: seine Größe (Zeile")};
        QTest::newRow("Größe null") << tauschen("\n  fh[1] = Math.floor(40 / 30", "\n  fh[1] = Math.floor(0 / 30") << true << 2 << 3
                                    << QStringList{QStringLiteral("Foto 2 ist unbrauchbar: seine Größe 30 × 0 gibt es nicht")};
        // The picture is whole and knows its own size, so the wrong number costs nothing: three
        // photos and four points stay, with a message that names both sizes.
        QTest::newRow("Größe falsch")
            << umbau([](const QByteArray &s) -> QByteArray { return QByteArray(s).replace("fh[2] = Math.floor(20 / 50", "fh[2] = Math.floor(21 / 50"); }) << true << 3 << 4
            << QStringList{QStringLiteral("Foto 3: Die Seite nennt die Größe 50 × 21, das Bild ist 50 × 20 groß; es gilt die des Bildes.")};
        // The two green points have the same `fillStyle` line, and `ersetzt` insists on a text
        // that occurs once. The lines before it, with `px[1]`, make the place unique; the rows
        // below do the same.
        QTest::newRow("Farbe fremd") << tauschen("tc.globalAlpha = s1;\n\n  tc.beginPath();\n  tc.arc(px[1], py[1], radius, 0, 2 * Math.PI);\n  tc.fillStyle = \"#00a000\"",
                                                 "tc.globalAlpha = s1;\n\n  tc.beginPath();\n  tc.arc(px[1], py[1], radius, 0, 2 * Math.PI);\n  tc.fillStyle = \"#123456\"")
                                     << true << 3 << 3 << QStringList{QStringLiteral("Punkt 2 ist unbrauchbar: seine Farbe „#123456“ ist keine von Klangmal")};
        QTest::newRow("Farbe als Skript")
            << tauschen("tc.arc(px[0], py[0], radius, 0, 2 * Math.PI);\n  tc.fillStyle = \"#a00000\"",
                        "tc.arc(px[0], py[0], radius, 0, 2 * Math.PI);\n  tc.fillStyle = \"\"; fetch(\"http://example.org\"); \"")
            << true << 3 << 3 << QStringList{QStringLiteral("Punkt 1 ist unbrauchbar: seine Farbe")};
        QTest::newRow("Farbe fehlt") << tauschen("tc.arc(px[3], py[3], radius, 0, 2 * Math.PI);\n  tc.fillStyle = \"#00a000\";\n",
                                                 "tc.arc(px[3], py[3], radius, 0, 2 * Math.PI);\n")
                                     << true << 3 << 3 << QStringList{QStringLiteral("Punkt 4 ist unbrauchbar: seine Farbe fehlt")};

        // Changes that leave every part whole: all of it opens, and the change is named.
        QTest::newRow("Aufnahmen vertauscht")
            << umbau([](const QByteArray &s) -> QByteArray {
                   // The stretch from `a` to `b` is the first line with its line end, from `b` to
                   // `c` the second. The recordings are found by their id and not by their order,
                   // so the four points keep their own.
                   const qsizetype a = s.indexOf("<audio id=\"0\"");
                   const qsizetype b = s.indexOf("<audio id=\"1\"");
                   const qsizetype c = s.indexOf('\n', b) + 1;
                   return s.left(a) + s.mid(b, c - b) + s.mid(a, b - a) + s.mid(c);
               })
            << true << 3 << 4 << QStringList{QStringLiteral("Ab Zeile 9 weicht die Seite von dem ab, was Klangmal schreibt")};
        QTest::newRow("fremdes Skript eingefügt") << tauschen("<script>\n\n", "<script src=\"http://example.org/x.js\"></script>\n<script>\n\n") << true << 3 << 4
                                                  << QStringList{QStringLiteral("Ab Zeile 14 weicht die Seite")};
        QTest::newRow("Zeilenenden gemischt") << tauschen("<script>\n\n", "<script>\r\n\n") << true << 3 << 4 << QStringList{QStringLiteral("Ab Zeile 14 weicht die Seite")};
        // The line has 3 MiB. The reader gives up this line alone and goes on with the next one,
        // so the parts after it still open.
        QTest::newRow("überlange Zeile") << tauschen("</canvas></p>\n", "</canvas></p>\n" + QByteArray(3 << 20, 'x') + "\n") << true << 3 << 4
                                         << QStringList{QStringLiteral("Zeile 8 ist länger als jede, die Klangmal schreibt, und wurde übergangen.")};
        QTest::newRow("Binärmüll statt Hintergrund")
            << umbau([](const QByteArray &s) -> QByteArray {
                   // The garbage has the length of the function it replaces and may contain zero
                   // bytes and line feeds. The reader has to find its way back to the lines with
                   // places and colours behind it.
                   const qsizetype a = s.indexOf("function hintergrund");
                   const qsizetype b = s.indexOf("function vordergrund");
                   return s.left(a) + zufallsbytes(b - a, 2) + s.mid(b);
               })
            << true << 3 << 4 << QStringList{QStringLiteral("weicht die Seite von dem ab")};
        // One line claims a photo with index 999999999. The reader may neither make room for as
        // many photos nor name each missing one: photos 1 to 3 are there, 4 to 999999999 are
        // reported as one range, and the claimed one gets number 1000000000.
        QTest::newRow("Fotonummer riesig") << tauschen("<script>\n\n", "<script>\n\nfoto[999999999].src = \"data:image/png;base64,AAAA\"\n") << true << 3 << 4
                                           << QStringList{QStringLiteral("Fotos 4 bis 999999999 fehlen."), QStringLiteral("Foto 1000000000 ist unbrauchbar: seine Größe fehlt.")};
        QTest::newRow("Text nach dem Ende") << umbau([](const QByteArray &s) -> QByteArray { return s + "<script>alert(1)</script>\n"; }) << true << 3 << 4
                                            << QStringList{QStringLiteral("weicht die Seite")};
        // The page lacks a single line feed. No content is lost, but it counts as cut off, because
        // a page that stops just before its end cannot be told from a complete one otherwise.
        QTest::newRow("ohne letzten Zeilenumbruch") << umbau([](const QByteArray &s) -> QByteArray { return s.chopped(1); }) << true << 3 << 4
                                                    << QStringList{QStringLiteral("bricht vor ihrem Ende ab")};
    }

    void beschaedigt()
    {
        QFETCH(umbau, aendern);
        QFETCH(bool, istSeite);
        QFETCH(int, fotozahl);
        QFETCH(int, punktzahl);
        QFETCH(QStringList, worte);

        const basis::ergebnis<geleseneseite> e = lesen(aendern(seite));
        QCOMPARE(e.ok(), istSeite);
        QVERIFY(meldung(e).startsWith(QStringLiteral("„feedback.html“ ")));
        for (const QString &wort : worte)
            QVERIFY2(meldung(e).contains(wort), qPrintable(meldung(e)));
        // For a file that is no page this is an empty result, so the expected counts of 0 and the
        // loops below need no case of their own.
        const geleseneseite s = e ? *e : geleseneseite{};
        QCOMPARE(int(s.fotos.size()), fotozahl);
        QCOMPARE(int(s.punkte.size()), punktzahl);

        // What opens is unchanged: photos and points of the whole page, in order, each point on its own photo.
        std::size_t k = 0;
        // For each photo that opened, its index in `heil`. If photo 2 is lost, this holds 0 and 2;
        // a point that now names photo 1 must then belong to photo 2 of the undamaged page, as
        // `woher[1]` is 2.
        std::vector<std::size_t> woher;
        for (const gelesenesfoto &f : s.fotos) {
            // `k` moves forward only and is passed on after a match. So photos in another order,
            // or one photo given twice, run to the end of the list and fail, as a changed photo
            // does.
            while (k < heil.fotos.size() && !gleich(f, heil.fotos[k]))
                ++k;
            QVERIFY2(k < heil.fotos.size(), "ein Foto, das nicht in der Seite stand");
            woher.push_back(k++);
        }
        std::size_t i = 0;
        for (const gelesenerpunkt &p : s.punkte) {
            while (i < heil.punkte.size() && !gleich(p, heil.punkte[i]))
                ++i;
            QVERIFY2(i < heil.punkte.size(), "ein Punkt, der nicht in der Seite stand");
            // Ties the point to the picture it was made on: the numbers may have moved, the photo
            // behind them may not have changed.
            QCOMPARE(woher[std::size_t(p.fotonummer)], std::size_t(heil.punkte[i].fotonummer));
            ++i;
        }
        // Without photos there is no page to write again, so the second half of the test has
        // nothing to do.
        if (s.fotos.empty())
            return;
        const basis::ergebnis<geleseneseite> wieder = lesen(wiederSchreiben(s));
        QVERIFY2(wieder && wieder->schaden.isEmpty(), qPrintable(meldung(wieder)));
        QCOMPARE(wieder->fotos.size(), s.fotos.size());
        QCOMPARE(wieder->punkte.size(), s.punkte.size());
    }

    // Cut after every byte: exactly the photos whose lines are complete, and the points whose
    // recording, place and colour are complete on a photo that is; never a part changed.
    void abgeschnitten_data()
    {
        QTest::addColumn<zeilenende>("ende");
        QTest::newRow("LF") << zeilenende::lf;
        QTest::newRow("CR LF") << zeilenende::crlf;
    }

    void abgeschnitten()
    {
        QFETCH(zeilenende, ende);
        const QByteArray ganz = schreiben(fotos, punkte, ende);
        // For each photo the smallest length of the page at which it is whole. It needs its data
        // line and its size line, which stand in different places, so the later of the two counts.
        std::vector<qsizetype> fotoFertig;
        for (std::size_t k = 0; k < fotos.size(); ++k) {
            const QByteArray n = QByteArray::number(qsizetype(k));
            fotoFertig.push_back(std::max(zeilenschluss(ganz, "foto[" + n + "].src"), zeilenschluss(ganz, "  fh[" + n + "]")));
        }
        std::vector<qsizetype> punktFertig;
        for (std::size_t i = 0; i < punkte.size(); ++i) {
            const QByteArray n = QByteArray::number(qsizetype(i));
            // The colour lines do not carry the number of their point. The search therefore starts
            // at the point's own `arc` call and takes the next `fillStyle` from there;
            // `zeilenschluss` would find the first such line of the page each time.
            const qsizetype farbe = ganz.indexOf("  tc.fillStyle", ganz.indexOf(QByteArray("tc.arc(px[" + n + "]")));
            const qsizetype farbeFertig = ganz.indexOf('\n', farbe) - (ende == zeilenende::crlf ? 1 : 0);
            // A point needs its recording, both places and its colour, and also its photo, hence
            // the maximum over all of them. The line ends do not count: a line whose text is
            // complete is accepted even if the cut comes right after it.
            punktFertig.push_back(std::max({zeilenschluss(ganz, "<audio id=\"" + n + "\""), zeilenschluss(ganz, "  px[" + n + "]"),
                                            zeilenschluss(ganz, "  py[" + n + "]"), farbeFertig,
                                            fotoFertig[std::size_t(punkte[i].fotonummer)]}));
        }
        // The search text has 11 characters, so this is the offset just behind the tag it closes.
        // From this length on the file counts as a page; one byte less and it is none.
        const qsizetype kopf = ganz.indexOf("warten();\">") + 11;

        // Runs from the empty file up to and including the whole page, the one length at which no
        // message may appear. Each length is a complete read, so the time grows with the square of
        // the page size and the photos in `fotos` have to stay small.
        for (qsizetype n = 0; n <= ganz.size(); ++n) {
            const basis::ergebnis<geleseneseite> e = lesen(ganz.left(n));
            QCOMPARE(e.ok(), n >= kopf);
            if (n == ganz.size()) {
                QVERIFY2(meldung(e).isEmpty(), qPrintable(meldung(e)));
            } else {
                QVERIFY2(meldung(e).contains(e ? QStringLiteral("bricht vor ihrem Ende ab") : QStringLiteral("keine Feedback-Seite")),
                         qPrintable(QStringLiteral("%1: %2").arg(n).arg(meldung(e))));
            }
            const geleseneseite s = e ? *e : geleseneseite{};
            // Counts the photos expected at this length and at the same time points to the next
            // one in the result. The comparison after the loop then catches a photo that opened
            // too early.
            std::size_t f = 0;
            for (std::size_t k = 0; k < fotos.size(); ++k)
                if (n >= fotoFertig[k]) {
                    QVERIFY2(f < s.fotos.size(), qPrintable(QStringLiteral("Foto %1 fehlt bei %2 Bytes").arg(k + 1).arg(n)));
                    QVERIFY(gleich(s.fotos[f++], heil.fotos[k]));
                }
            QCOMPARE(s.fotos.size(), f);
            // The same for the points: those that are whole must follow each other in their old
            // order, and there may be no further one.
            std::size_t p = 0;
            for (std::size_t i = 0; i < punkte.size(); ++i)
                if (n >= punktFertig[i]) {
                    QVERIFY2(p < s.punkte.size(), qPrintable(QStringLiteral("Punkt %1 fehlt bei %2 Bytes").arg(i + 1).arg(n)));
                    QVERIFY(gleich(s.punkte[p++], heil.punkte[i]));
                }
            QCOMPARE(s.punkte.size(), p);
        }
    }

    // A file of gigabytes that begins as a page: read at the speed of the disk, held never.
    void riesig_data()
    {
        QTest::addColumn<QByteArray>("zeile");
        QTest::newRow("Nullen in den Bilddaten") << QByteArray("foto[0].src = \"data:image/jpeg;base64,QUJD");
        QTest::newRow("Nullen als Zeile") << QByteArray();
    }

    void riesig()
    {
        QFETCH(QByteArray, zeile);
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        QFile datei(ordner.filePath(QStringLiteral("gross.html")));
        QVERIFY(datei.open(QIODevice::WriteOnly));
        // Everything before the first picture is genuine, so the file is recognised as a page and
        // the reader really goes through the rest. The zeros contain no line end, so they form one
        // line of almost 3 GiB.
        datei.write(seite.left(seite.indexOf("foto[0].src")) + zeile);
        // The cast comes before the shift, because 3 << 30 does not fit into an `int` of 32 bits.
        // The result is 3221225472 bytes.
        const qint64 groesse = qint64(3) << 30;
        QVERIFY(datei.resize(groesse)); // the rest are zeros that take no room
        datei.close();

        const gemessen s = spitzeBeimLesen(datei.fileName());
        qInfo("%s; Spitzenzuwachs %.1f MB", qPrintable(s.meldung), s.zuwachsMb);
        // Asked first, so that a measurement that failed is not mistaken for a wrong reading of
        // the page.
        QVERIFY(s.zuwachsMb >= 0);
        QVERIFY(s.istSeite);
        QCOMPARE(s.fotos, 0);
        QVERIFY(s.meldung.contains(QStringLiteral("„gross.html“ ist beschädigt.")));
        // A fixed bound far below the 3 GiB of the file: the memory may not grow with the length
        // of a line or of the picture data.
        QVERIFY(s.zuwachsMb < 128);
    }

    // A page's photos are not kept in memory: reading five photos of 20 MB each holds about one of
    // them at a time, and each comes back byte for byte from where it was put.
    void fotosNichtImSpeicher()
    {
        constexpr qsizetype groesse = 20 << 20;
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QString pfad = ordner.filePath(QStringLiteral("gross.html"));
        {
            // The block ends before the measurement: the file is closed, so the other process sees
            // all of it, and the 100 MB of photos are released.
            std::vector<seitenfoto> gross;
            for (int k = 0; k < 5; ++k) // a PNG with bytes after its end, which the header reader passes over
                gross.push_back(bildEintrag(fotos[1].bytes + zufallsbytes(groesse, quint32(k) + 100), "image/png", 30, 40));
            QFile datei(pfad);
            QVERIFY(datei.open(QIODevice::WriteOnly));
            QVERIFY(seiteSchreiben(datei, gross, {}, zeilenende::lf));
        }

        const gemessen m = spitzeBeimLesen(pfad);
        qInfo("Spitzenzuwachs %.1f MB bei Fotos von %lld MB", m.zuwachsMb, qint64(groesse >> 20));
        QVERIFY(m.zuwachsMb >= 0);
        QVERIFY(m.istSeite);
        QVERIFY2(m.meldung.isEmpty(), qPrintable(m.meldung));
        QCOMPARE(m.fotos, 5);
        // Three photos' worth, 60 MB, leaves room for one photo and the buffers around it, but not
        // for the five together with their 100 MB.
        if (!unterSanitizer) // its quarantine holds every photo read
            QVERIFY(m.zuwachsMb < 3 * (groesse >> 20));
        const basis::ergebnis<geleseneseite> s = seiteLesen(pfad);
        QVERIFY2(s && s->schaden.isEmpty(), qPrintable(meldung(s)));
        QCOMPARE(s->fotos.size(), std::size_t(5));
        // The same second argument gives the same random bytes again, so the expected content is
        // made anew for each photo and need not be kept since the writing.
        for (int k = 0; k < 5; ++k)
            QCOMPARE(*s->fotos[std::size_t(k)].bytes.lesen(), fotos[1].bytes + zufallsbytes(groesse, quint32(k) + 100));
    }

    // The Base64 reader against Qt's decoder: every length, split anywhere, and what is not canonical.
    void base64Lesen_data()
    {
        // `genommen` is the number of characters the reader accepts before it stops, which can be
        // less than the text has. The result goes through the table as an `int` and is compared as
        // one.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("ergebnis");
        QTest::addColumn<int>("genommen");
        // The lengths 1 to 10 meet each remainder modulo 3 at least three times, so each kind of
        // padding comes with and without full groups before it.
        for (int n = 1; n <= 10; ++n) {
            const QByteArray t = zufallsbytes(n, quint32(n)).toBase64();
            QTest::addRow("%d Bytes", n) << t << int(base64::leser::ergebnis::gut) << int(t.size());
        }
        QTest::newRow("leer") << QByteArray() << int(base64::leser::ergebnis::leer) << 0;
        QTest::newRow("ohne Füllzeichen") << QByteArray("QUI") << int(base64::leser::ergebnis::unvollstaendig) << 3;
        QTest::newRow("ein Zeichen zu viel") << QByteArray("QUJDR") << int(base64::leser::ergebnis::unvollstaendig) << 5;
        // `R` is 17, in bits 010001: the last four do not belong to the byte and must be zero. In
        // the next row `J` is 9, in bits 001001, of which the last two must be zero. The
        // characters are taken, four in both cases; the fault shows in the result.
        QTest::newRow("Füllbits gesetzt ==") << QByteArray("QR==") << int(base64::leser::ergebnis::unsauber) << 4;
        QTest::newRow("Füllbits gesetzt =") << QByteArray("QUJ=") << int(base64::leser::ergebnis::unsauber) << 4;
        // A padding character is refused before the group has two characters, so just the `Q` is
        // taken.
        QTest::newRow("Füllzeichen vorn") << QByteArray("Q===") << int(base64::leser::ergebnis::unvollstaendig) << 1;
        // After the padding the text is over. What follows is left to the caller, who sees from
        // the number taken where the reader stopped, and the result is good all the same.
        QTest::newRow("Text nach dem Füllzeichen") << QByteArray("QQ==QUJD") << int(base64::leser::ergebnis::gut) << 4;
        QTest::newRow("Zeichen nach einem Füllzeichen") << QByteArray("QQ=A") << int(base64::leser::ergebnis::unvollstaendig) << 3;
        // A foreign character ends the text in the same way. Whether the result is good depends on
        // the group being complete at that place: here it is, after four characters, while the
        // next row stops in the middle of one.
        QTest::newRow("Zeilenumbruch") << QByteArray("QUJD\nRA==") << int(base64::leser::ergebnis::gut) << 4;
        QTest::newRow("URL-Alphabet") << QByteArray("QU-_") << int(base64::leser::ergebnis::unvollstaendig) << 2;
    }

    void base64Lesen()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, ergebnis);
        QFETCH(int, genommen);
        // Feeds the same text in pieces of 1, 2, 3 characters and so on up to the whole, so groups
        // and padding are torn apart at different places and the result must not depend on it. The
        // lower bound of 1 gives the empty text its one round.
        for (int stueck = 1; stueck <= std::max<int>(1, int(text.size())); ++stueck) {
            QByteArray bytes;
            base64::leser l(bytes, 1 << 20);
            qsizetype von = 0;
            while (von < text.size()) {
                const qsizetype n = std::min<qsizetype>(stueck, text.size() - von);
                const qsizetype g = l.nehmen(text.constData() + von, n);
                von += g;
                // Fewer characters taken than offered means that the reader has stopped at the one
                // at `von`; offering more would not continue the text.
                if (g < n)
                    break;
            }
            QCOMPARE(int(von), genommen);
            QCOMPARE(int(l.beenden()), ergebnis);
            // Compared with Qt's decoder over the accepted part alone, since that one would read
            // on past foreign characters. For every other result the target has to be empty, so
            // that half-decoded data cannot be used by mistake.
            if (ergebnis == int(base64::leser::ergebnis::gut))
                QCOMPARE(bytes, QByteArray::fromBase64(text.left(genommen)));
            else
                QVERIFY(bytes.isEmpty());
        }
    }

    // Past its limit the reader keeps checking and holds nothing.
    void base64Grenze()
    {
        // 3000 bytes give 4000 characters without padding, and the limit below is one byte less
        // than the content, the smallest excess there is.
        const QByteArray text = zufallsbytes(3000, 9).toBase64();
        QByteArray bytes;
        base64::leser l(bytes, 2999);
        // All characters are taken although the limit is passed on the way; a caller can thus
        // still find the end of the text and go on behind it.
        QCOMPARE(l.nehmen(text.constData(), text.size()), text.size());
        QCOMPARE(l.beenden(), base64::leser::ergebnis::zuGross);
        QVERIFY(bytes.isEmpty());
        // An empty array may keep its memory. The capacity of 0 shows that the reader has given it
        // back and did not just set the length to 0.
        QCOMPARE(bytes.capacity(), 0);
    }
};

// Joins the two roles of the program: started with `--spitze` it runs `spitzeMessen`, otherwise
// the tests. The option must be the same text that `spitzeBeimLesen` passes, and `spitzeMessen`
// expects the path of the page as its first argument, without the option.
KLANGMAL_TEST_MIT_LAUF(test_seitenleser, "--spitze", spitzeMessen)
#include "test_seitenleser.moc"
