// The receiver's block of the page: the length of each recording measured from its MP3 against
// what the real ffmpeg decodes, the data the block carries for each point, its size, and pages
// with and without it read back: an old page opens whole and is written again in the new form.
#include "audiotest.h"

#include "basis/mp3rahmen.h"
#include "bild/bildbibliothek.h"
#include "modell/punkteliste.h"
#include "seite/empfaengerteil.h"
#include "seite/seitenleser.h"
#include "ton/konverter.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <vips/vips8>

using namespace seite;

using namespace std::chrono_literals;

namespace {

// An MP3 made by the real ffmpeg from a test tone: to a pipe as the program makes them, or to a
// file, where ffmpeg puts a frame describing the file (with the encoder's delay and padding) first.
QByteArray tonMp3(double sekunden, int rate, int kanaele, bool datei)
{
    QTemporaryDir ordner;
    const QString ziel = datei ? ordner.filePath(QStringLiteral("ton.mp3")) : QStringLiteral("pipe:1");
    const QByteArray aus = audiotest::ausfuehren(
        QStringLiteral("ffmpeg"),
        {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
         QStringLiteral("sine=f=440:d=%1:sample_rate=%2").arg(sekunden).arg(rate), "-ac", QString::number(kanaele),
         "-f", "mp3", "-y", ziel});
    if (!datei)
        return aus;
    QFile f(ziel);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How long the real ffmpeg decodes it, at its own rate.
double dekodiertSekunden(const QByteArray &mp3, int rate)
{
    const QByteArray roh = audiotest::ausfuehren(QStringLiteral("ffmpeg"),
                                                 {"-hide_banner", "-loglevel", "error", "-f", "mp3", "-i", "pipe:0",
                                                  "-f", "s16le", "-ac", "1", "-ar", QString::number(rate), "pipe:1"},
                                                 mp3);
    return double(roh.size()) / 2 / rate; // two bytes a sample
}

QByteArray kodiert(const vips::VImage &bild)
{
    void *speicher = nullptr;
    size_t laenge = 0;
    bild.write_to_buffer(".png", &speicher, &laenge);
    QByteArray bytes(static_cast<const char *>(speicher), qsizetype(laenge));
    g_free(speicher);
    return bytes;
}

seitenfoto schwarzesFoto(int breite, int hoehe)
{
    seitenfoto f;
    f.name = QStringLiteral("bild");
    f.medientyp = "image/png";
    f.pixel = QSize(breite, hoehe);
    f.bytes = kodiert(vips::VImage::black(breite, hoehe, vips::VImage::option()->set("bands", 3)));
    return f;
}

QByteArray schreiben(const std::vector<seitenfoto> &fotos, const std::vector<seitenpunkt> &punkte, zeilenende ende,
                     seitenform form = seitenform::mitEmpfaengerteil)
{
    QByteArray seite;
    QBuffer puffer(&seite);
    puffer.open(QIODevice::WriteOnly);
    return seiteSchreiben(puffer, fotos, punkte, ende, form).ok() ? seite : QByteArray();
}

basis::ergebnis<geleseneseite> lesen(const QByteArray &seite)
{
    QByteArray kopie = seite;
    QBuffer puffer(&kopie);
    puffer.open(QIODevice::ReadOnly);
    return seiteLesen(puffer, QStringLiteral("seite.html"));
}

QByteArray wiederSchreiben(const geleseneseite &s)
{
    return schreiben(seitenfotos(s, QStringLiteral("seite.html")), seitenpunkte(s), s.ende);
}

// The value of one of the block's data lines ("var kmFoto = [...];").
QString datenzeile(const QByteArray &block, const QString &name)
{
    const QRegularExpression muster(QStringLiteral("^var %1 = (.*);\\r?$").arg(name), QRegularExpression::MultilineOption);
    return muster.match(QString::fromLatin1(block)).captured(1);
}

// The page with its receiver's block (from its first line to "</body>") swapped for another.
QByteArray mitBlock(const QByteArray &seite, const QByteArray &block)
{
    const qsizetype anfang = empfaengerteilAnfang(seite);
    const qsizetype schluss = seite.indexOf("</body>", anfang);
    return anfang < 0 || schluss < 0 ? QByteArray() : QByteArray(seite).replace(anfang, schluss - anfang, block);
}

// The block of an earlier version for the points of `block`: the one of a golden page of that
// version, its data lines those of `block`, with the line ends of `block`.
QByteArray fruehereFassung(const QByteArray &block, int fassung)
{
    QFile datei(QStringLiteral(KLANGMAL_TESTDATEN "/golden/fassung%1/ein_foto_ohne_punkte.html").arg(fassung));
    if (!datei.open(QIODevice::ReadOnly))
        qFatal("%s fehlt", qPrintable(datei.fileName()));
    const QByteArray golden = datei.readAll();
    const qsizetype anfang = empfaengerteilAnfang(golden);
    QByteArray alt = golden.sliced(anfang, golden.indexOf("</body>", anfang) - anfang);
    for (const QString &name : {QStringLiteral("kmFoto"), QStringLiteral("kmFarbe"), QStringLiteral("kmDauer")}) {
        const QByteArray anfang = "var " + name.toLatin1() + " = ";
        alt.replace(QByteArray(anfang + datenzeile(alt, name).toLatin1() + ";"),
                    QByteArray(anfang + datenzeile(block, name).toLatin1() + ";"));
    }
    return block.contains("\r\n") ? alt.replace("\n", "\r\n") : alt;
}

} // namespace

class test_empfaengerteil : public QObject
{
    Q_OBJECT

    QByteArray programmMp3; // 1.3 s as the program encodes a recording

private Q_SLOTS:
    void initTestCase()
    {
        bild::bildbibliothek::sicherstellen();
        const basis::ergebnis<QByteArray> k = ton::alsMp3(ton::klang{audiotest::sinus(440, 1.3)}, QString(), 30s);
        QVERIFY2(k.ok(), qPrintable(k.satz()));
        programmMp3 = *k;
    }

    // The length counted from the frames: without a describing frame, what ffmpeg decodes; with
    // one, the tone's own length (ffmpeg keeps part of the encoder's padding at the end).
    void mp3Laenge_data()
    {
        QTest::addColumn<QByteArray>("mp3");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("soll"); // seconds; below 0: as ffmpeg decodes the bytes, less that
        QTest::newRow("wie das Programm kodiert") << programmMp3 << 22050 << 0.0;
        QTest::newRow("MPEG-2.5, 8 kHz") << tonMp3(3.2, 8000, 1, false) << 8000 << 0.0;
        QTest::newRow("ID3v1 dahinter") << programmMp3 + "TAG" + QByteArray(125, ' ') << 22050 << 0.0;
        QTest::newRow("letzter Rahmen abgeschnitten") << programmMp3.chopped(10) << 22050 << -576.0 / 22050;
        QTest::newRow("Datei mit Info-Rahmen") << tonMp3(2.5, 22050, 1, true) << 22050 << 2.5;
        QTest::newRow("MPEG-1, 44,1 kHz Stereo") << tonMp3(1.0, 44100, 2, true) << 44100 << 1.0;
    }

    void mp3Laenge()
    {
        QFETCH(QByteArray, mp3);
        QFETCH(int, rate);
        QFETCH(double, soll);
        QVERIFY(!mp3.isEmpty());
        const std::optional<double> s = basis::mp3Sekunden(mp3);
        QVERIFY(s);
        if (soll <= 0)
            soll += dekodiertSekunden(soll < 0 ? programmMp3 : mp3, rate);
        QVERIFY2(std::abs(*s - soll) < 0.001, qPrintable(QStringLiteral("%1 s statt %2 s").arg(*s).arg(soll)));
    }

    void keinMp3_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("leer") << QByteArray();
        QTest::newRow("WAV") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16);
        QTest::newRow("Text") << QByteArray("MP3-A");
        QTest::newRow("nur ID3") << programmMp3.left(programmMp3.indexOf("\xff\xf3"));
        QTest::newRow("Kopf mit freier Bitrate") << QByteArray("\xff\xf3\x04\xc4", 4) + QByteArray(400, '\0');
    }

    void keinMp3()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!basis::mp3Sekunden(bytes));
        QCOMPARE(empfaengerSekunden(bytes), -1);
    }

    // Each point's photo, colour and length, in page order; the length from the recording when
    // none is given, from the browser (-1) when the recording is no MP3.
    void punktdaten()
    {
        std::vector<seitenpunkt> p = {{{0, 0.5, 0.5, modell::rotDunkel}, programmMp3},
                                      {{3, 0.5, 0.5, modell::gruenDunkel}, "MP3-A"},
                                      {{12, 0.5, 0.5, QStringLiteral("#123456")}, programmMp3},
                                      {{1, 0.5, 0.5, modell::gruenDunkel}, programmMp3}};
        p[2].dauer = 0;
        p[3].dauer = 754;
        const QByteArray block = empfaengerteil(p, zeilenende::lf);
        QCOMPARE(datenzeile(block, QStringLiteral("kmFoto")), QStringLiteral("[0,3,12,1]"));
        QCOMPARE(datenzeile(block, QStringLiteral("kmFarbe")), QStringLiteral("\"rgxg\""));
        QCOMPARE(datenzeile(block, QStringLiteral("kmDauer")), QStringLiteral("[1,-1,0,754]"));
        QCOMPARE(datenzeile(empfaengerteil({}, zeilenende::lf), QStringLiteral("kmDauer")), QStringLiteral("[]"));
    }

    // ASCII only and whole lines, with the page's line ends; at most 21 KB for a page of a hundred
    // points of two minutes on photos with two-digit numbers.
    void form()
    {
        for (const zeilenende ende : {zeilenende::lf, zeilenende::crlf}) {
            std::vector<seitenpunkt> p(100, seitenpunkt{{0, 0.5, 0.5, modell::rotDunkel}, {}});
            for (std::size_t i = 0; i < p.size(); ++i) {
                p[i].fotonummer = int(i);
                p[i].dauer = 120;
            }
            const QByteArray leer = empfaengerteil({}, ende);
            const QByteArray hundert = empfaengerteil(p, ende);
            for (const char c : hundert)
                QVERIFY2((c >= 0x20 && c < 0x7f) || c == '\n' || c == '\r', qPrintable(QStringLiteral("Zeichen %1").arg(int(c))));
            const QByteArray nl = ende == zeilenende::crlf ? "\r\n" : "\n";
            QVERIFY(hundert.endsWith(QByteArray(nl + nl)));
            QCOMPARE(hundert.count('\n'), hundert.count(nl));
            QCOMPARE(hundert.count("<script>"), 1);
            QVERIFY(hundert.contains(QByteArray(nl + "</script>" + nl)));
            QVERIFY2(hundert.size() <= 21 * 1024, qPrintable(QString::number(hundert.size())));
            if (ende == zeilenende::lf)
                qInfo("Block: %lld Bytes ohne Punkte, %lld mit 100 Punkten (%.1f Bytes je Punkt)",
                      static_cast<long long>(leer.size()), static_cast<long long>(hundert.size()),
                      double(hundert.size() - leer.size()) / 100);
        }
    }

    // A page written before the block opens whole; written again it is the same page with the
    // block. A page with the block reads back to the same bytes; a changed block is named and the
    // photos and points still open.
    void lesenUndSchreiben_data()
    {
        QTest::addColumn<zeilenende>("ende");
        QTest::addColumn<int>("punktzahl");
        QTest::newRow("LF") << zeilenende::lf << 3;
        QTest::newRow("CR LF") << zeilenende::crlf << 3;
        QTest::newRow("ohne Punkte") << zeilenende::lf << 0;
    }

    void lesenUndSchreiben()
    {
        QFETCH(zeilenende, ende);
        QFETCH(int, punktzahl);
        const std::vector<seitenfoto> fotos = {schwarzesFoto(40, 30), schwarzesFoto(30, 40)};
        const std::vector<seitenpunkt> alle = {{{0, 0.25, 0.5, modell::rotDunkel}, programmMp3},
                                               {{1, 0.5, 0.75, modell::gruenDunkel}, programmMp3 + QByteArray(1, 'x')},
                                               {{1, 0.75, 0.125, modell::rotDunkel}, programmMp3}};
        const std::vector<seitenpunkt> punkte(alle.begin(), alle.begin() + punktzahl);
        const QByteArray alt = schreiben(fotos, punkte, ende, seitenform::ohneEmpfaengerteil);
        const QByteArray neu = schreiben(fotos, punkte, ende);
        QVERIFY(!alt.isEmpty() && neu.size() > alt.size());
        QVERIFY(neu.contains(empfaengerteil(punkte, ende)));
        QVERIFY(datenzeile(neu, QStringLiteral("kmDauer")).startsWith(punktzahl ? QStringLiteral("[1,1,1]") : QStringLiteral("[]")));

        const basis::ergebnis<geleseneseite> ohne = lesen(alt);
        QVERIFY2(ohne && ohne->schaden.isEmpty(), qPrintable(ohne ? ohne->schaden : ohne.satz()));
        QCOMPARE(ohne->punkte.size(), std::size_t(punktzahl));
        QVERIFY(wiederSchreiben(*ohne) == neu);

        const basis::ergebnis<geleseneseite> mit = lesen(neu);
        QVERIFY2(mit && mit->schaden.isEmpty(), qPrintable(mit ? mit->schaden : mit.satz()));
        QCOMPARE(mit->punkte.size(), std::size_t(punktzahl));
        QVERIFY(wiederSchreiben(*mit) == neu);

        const QByteArray geaendert = QByteArray(neu).replace("Alle abspielen", "Alles abspielen");
        const basis::ergebnis<geleseneseite> g = lesen(geaendert);
        QVERIFY2(g, qPrintable(g.satz()));
        QVERIFY2(g->schaden.contains(QStringLiteral("weicht die Seite von dem ab, was Klangmal schreibt")), qPrintable(g->schaden));
        QCOMPARE(g->fotos.size(), fotos.size());
        QCOMPARE(g->punkte.size(), std::size_t(punktzahl));
        QVERIFY(wiederSchreiben(*g) == neu);
    }

    // The block of every version opens without a damage message and is replaced by this
    // version's at the next save: the earlier versions', this one's, and a later Klangmal's (whose
    // lines this one cannot know, only its points' data). What was changed by hand in a block
    // is named, in every version, and so is a data line that does not fit the page's points.
    void fassungen_data()
    {
        QTest::addColumn<zeilenende>("ende");
        QTest::addColumn<int>("alteFassung"); // the earlier version whose block the page has
        QTest::addColumn<QByteArray>("alt");
        QTest::addColumn<QByteArray>("neu");
        QTest::addColumn<bool>("heil");
        for (const zeilenende ende : {zeilenende::lf, zeilenende::crlf}) {
            const char *e = ende == zeilenende::lf ? "LF" : "CR LF";
            for (const int f : {1, 2}) {
                QTest::addRow("Fassung %d, %s", f, e) << ende << f << QByteArray() << QByteArray() << true;
                QTest::addRow("Fassung %d geändert, %s", f, e) << ende << f << QByteArray(">Alle abspielen<") << QByteArray(">Alles abspielen<") << false;
                QTest::addRow("Fassung %d mit fremdem kmDauer, %s", f, e) << ende << f << QByteArray("kmDauer = [") << QByteArray("kmDauer = [7,") << false;
            }
            QTest::addRow("diese Fassung, %s", e) << ende << 0 << QByteArray("@") << QByteArray("@") << true;
            QTest::addRow("diese Fassung ohne Zeile, %s", e) << ende << 0 << QByteArray("@") << QByteArray("-") << false;
            QTest::addRow("spätere Fassung, %s", e) << ende << 0 << QByteArray("Alle abspielen") << QByteArray("Fassung 9 -->") << true;
            QTest::addRow("spätere Fassung mit fremdem kmFoto, %s", e) << ende << 0 << QByteArray("kmFoto = [") << QByteArray("Fassung 9 --> kmFoto = [1,") << false;
        }
    }

    void fassungen()
    {
        QFETCH(zeilenende, ende);
        QFETCH(int, alteFassung);
        QFETCH(QByteArray, alt);
        QFETCH(QByteArray, neu);
        QFETCH(bool, heil);
        const std::vector<seitenfoto> fotos = {schwarzesFoto(40, 30), schwarzesFoto(30, 40)};
        const std::vector<seitenpunkt> punkte = {{{0, 0.25, 0.5, modell::rotDunkel}, programmMp3},
                                                 {{1, 0.5, 0.75, modell::gruenDunkel}, programmMp3}};
        const QByteArray seite = schreiben(fotos, punkte, ende);
        const QByteArray block = empfaengerteil(punkte, ende);
        QByteArray anders;
        if (alt == "@") {
            // This version's block, whole or with its stylesheet's first line gone.
            const qsizetype stil = block.indexOf("<style>") + 7 + (ende == zeilenende::crlf ? 2 : 1);
            anders = neu == "@" ? block : QByteArray(block).remove(stil, block.indexOf('\n', stil) + 1 - stil);
        } else if (neu.startsWith("Fassung 9")) {
            // A later version: another first line and other lines, the same data.
            anders = QByteArray(block).replace("Fassung 3 -->", "Fassung 9 -->").replace(alt, "Alles abspielen");
            if (neu.contains("kmFoto"))
                anders.replace(alt, neu.sliced(neu.indexOf("kmFoto")));
        } else {
            anders = fruehereFassung(block, alteFassung);
            if (!alt.isEmpty()) {
                QCOMPARE(anders.count(alt), 1);
                anders.replace(alt, neu);
            }
        }
        const QByteArray frueher = mitBlock(seite, anders);
        QVERIFY(!frueher.isEmpty());
        QCOMPARE(frueher == seite, alt == "@" && neu == "@");
        const basis::ergebnis<geleseneseite> g = lesen(frueher);
        QVERIFY2(g, qPrintable(g.satz()));
        if (heil)
            QVERIFY2(g->schaden.isEmpty(), qPrintable(g->schaden));
        else
            QVERIFY2(g->schaden.contains(QStringLiteral("weicht die Seite von dem ab, was Klangmal schreibt")), qPrintable(g->schaden));
        QCOMPARE(g->punkte.size(), punkte.size());
        QVERIFY(wiederSchreiben(*g) == seite);
    }
};

QTEST_GUILESS_MAIN(test_empfaengerteil)
#include "test_empfaengerteil.moc"
