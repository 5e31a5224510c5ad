// The two built-in pictures: their pixel form as compiled into the program, the instruction
// picture's captions as written in its SVG source, and the committed PNGs against that source.
#include "fenster/bilder.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace fenster;

namespace {

// KLANGMAL_QUELLEN has to be a string literal from the build, as it is joined to "/assets/" at
// compile time. The files below it are read when the tests run, so the source tree must still be
// in that place.
const QString quellen = QStringLiteral(KLANGMAL_QUELLEN "/assets/");

// Bit depth and colour type from a PNG's IHDR chunk (colour type 6: RGBA).
struct pngkopf
{
    // The value -1 and the invalid default size mean that no header was read, which cannot match
    // an expected value.
    int tiefe = -1;
    int farbtyp = -1;
    QSize groesse;
};

// Yields the default values when the data is too short or is not a PNG, so the caller's first
// comparison fails instead of reading past the end.
pngkopf kopfLesen(const QByteArray &png)
{
    pngkopf k;
    // 33 bytes are the 8-byte signature plus a whole IHDR chunk: 4 length, 4 type, 13 data and 4
    // checksum. The size test comes first and covers the fixed offsets up to 25 read below.
    if (png.size() < 33 || !png.startsWith("\x89PNG\r\n\x1a\n") || png.mid(12, 4) != "IHDR")
        return k;
    // PNG numbers are big-endian. The uchar casts keep bytes from 0x80 upwards from turning
    // negative. The bytes 00 00 02 7F give 2 * 256 + 127 = 639.
    auto zahl = [&](int i) {
        return int((uchar(png[i]) << 24) | (uchar(png[i + 1]) << 16) | (uchar(png[i + 2]) << 8) | uchar(png[i + 3]));
    };
    k.groesse = QSize(zahl(16), zahl(20));
    k.tiefe = uchar(png[24]);
    k.farbtyp = uchar(png[25]);
    return k;
}

// A picture that cannot be opened gives an empty array, which kopfLesen turns into its default
// values.
QByteArray eingebaut(const QString &name)
{
    QFile datei(bilder::pfad(name));
    if (!datei.open(QIODevice::ReadOnly))
        return {};
    return datei.readAll();
}

// Every text element of the SVG by id (or by its text when it has none); the lines
// (tspans) of one element are joined by single spaces.
QHash<QString, QString> svgTexte(const QString &pfad, QStringList *ohneId)
{
    // A file that cannot be opened leaves this empty, and an id that occurs twice keeps its last
    // text.
    QHash<QString, QString> texte;
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return texte;
    QXmlStreamReader xml(&datei);
    QString id;
    QStringList zeilen;
    QString zeile;
    // Nesting depth inside the current text element, 0 outside. It tells the end of a tspan from
    // the end of the text element itself.
    int tiefe = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("text")) {
            tiefe = 1;
            id = xml.attributes().value(QLatin1String("id")).toString();
            zeilen.clear();
            zeile.clear();
        } else if (tiefe > 0 && xml.isStartElement()) {
            ++tiefe;
        } else if (tiefe > 0 && xml.isCharacters()) {
            // Appended, because the text of one line can arrive in several pieces.
            zeile += xml.text();
        } else if (tiefe > 0 && xml.isEndElement()) {
            // Each closing tag ends a line. With two tspans "Foo" and "Bar" the depth goes 1, 2,
            // 1, 2, 1, 0 and the result is "Foo Bar"; blanks between the tspans are trimmed away
            // and add no line.
            if (!zeile.trimmed().isEmpty())
                zeilen << zeile.trimmed();
            zeile.clear();
            if (--tiefe == 0) {
                const QString text = zeilen.join(QLatin1Char(' '));
                if (id.isEmpty())
                    *ohneId << text;
                else
                    texte.insert(id, text);
            }
        }
    }
    // A parse error also ends the loop, so the texts read up to then are kept and this extra key
    // tells the caller that they may be incomplete.
    if (xml.hasError())
        texte.insert(QStringLiteral("xml-fehler"), xml.errorString());
    return texte;
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data, or once if there
// is none. A column name must match its QFETCH variable, and the type must match too.
class test_anleitung_bilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pngDateien_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("groesse");
        QTest::newRow("mikro") << QStringLiteral("mikro.png") << QSize(128, 128);
        QTest::newRow("anleitung") << QStringLiteral("anleitung.png") << QSize(639, 479);
    }

    // Built in as 8-bit RGBA PNG files of the stated size, the same bytes as in assets/.
    void pngDateien()
    {
        QFETCH(QString, name);
        QFETCH(QSize, groesse);
        const QByteArray png = eingebaut(name);
        const pngkopf k = kopfLesen(png);
        // Compared first, so a missing or unreadable built-in picture already stops here.
        QCOMPARE(k.groesse, groesse);
        QCOMPARE(k.tiefe, 8);
        QCOMPARE(k.farbtyp, 6);

        QFile datei(quellen + name);
        QVERIFY(datei.open(QIODevice::ReadOnly));
        // Compares the files byte for byte: a PNG packed anew with the same pixels fails as well.
        QVERIFY(datei.readAll() == png);
    }

    void mikroPixel_data()
    {
        QTest::addColumn<QPoint>("punkt");
        QTest::addColumn<QColor>("farbe");
        const QColor durchsichtig(0, 0, 0, 0);
        const QColor schwarz(Qt::black);
        const QColor weiss(Qt::white);
        QTest::newRow("Ecke oben links") << QPoint(0, 0) << durchsichtig;
        QTest::newRow("Ecke unten rechts") << QPoint(127, 127) << durchsichtig;
        // 52 pixels from the centre (64, 64) in both directions is about 73.5 away, beyond the 64
        // that a disc in this picture can reach.
        QTest::newRow("außerhalb der Scheibe") << QPoint(12, 12) << durchsichtig;
        QTest::newRow("Rand oben") << QPoint(64, 3) << schwarz;
        QTest::newRow("Rand links") << QPoint(3, 64) << schwarz;
        QTest::newRow("Scheibe links") << QPoint(20, 64) << weiss;
        QTest::newRow("Scheibe rechts") << QPoint(108, 64) << weiss;
        QTest::newRow("Mikrofonkopf") << QPoint(64, 26) << schwarz;
        QTest::newRow("Ständer") << QPoint(64, 88) << schwarz;
        QTest::newRow("Fuß") << QPoint(50, 100) << schwarz;
    }

    // A black microphone on a stand in the middle of a white disc with a black rim,
    // transparent outside the disc.
    void mikroPixel()
    {
        QFETCH(QPoint, punkt);
        QFETCH(QColor, farbe);
        const QImage bild = bilder::mikro().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(bild.size(), QSize(128, 128));
        QVERIFY(bild.hasAlphaChannel());
        const QColor ist = bild.pixelColor(punkt);
        // The colour stored under a fully transparent pixel is not visible, so only its alpha
        // counts. The other points must match exactly and therefore have to lie in solid areas,
        // not on smoothed edges.
        if (farbe.alpha() == 0)
            QCOMPARE(ist.alpha(), 0);
        else
            QCOMPARE(ist, farbe);
    }

    // Transparent background, nothing but black and grey.
    void anleitungSchwarzGrau()
    {
        const QImage bild = bilder::anleitung().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(bild.size(), QSize(639, 479));
        QVERIFY(bild.hasAlphaChannel());
        int durchsichtig = 0, schwarz = 0, grau = 0;
        for (int y = 0; y < bild.height(); ++y) {
            // The cast relies on the conversion to ARGB32 above, where each pixel is one QRgb.
            const QRgb *zeile = reinterpret_cast<const QRgb *>(bild.constScanLine(y));
            for (int x = 0; x < bild.width(); ++x) {
                const QRgb p = zeile[x];
                if (qAlpha(p) == 0) {
                    ++durchsichtig;
                    continue;
                }
                // Equal channels mean grey. This also applies to the half-transparent pixels of
                // smoothed edges, which neither counter below takes in.
                if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                    QFAIL(qPrintable(QStringLiteral("farbiges Pixel bei %1,%2").arg(x).arg(y)));
                if (qAlpha(p) == 255 && qRed(p) == 0)
                    ++schwarz;
                else if (qAlpha(p) == 255 && qRed(p) > 100 && qRed(p) < 180)
                    ++grau;
            }
        }
        for (const QPoint ecke : {QPoint(0, 0), QPoint(638, 0), QPoint(0, 478), QPoint(638, 478)})
            QCOMPARE(qAlpha(bild.pixel(ecke)), 0);
        // 639 * 479 * 3 / 4 is 229560 in integer arithmetic, so at least 229561 pixels must be
        // clear.
        QVERIFY2(durchsichtig > bild.width() * bild.height() * 3 / 4, "Hintergrund nicht durchsichtig");
        QVERIFY(schwarz > 1000);
        QVERIFY(grau > 1000);
    }

    void beschriftungen_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        // The id must equal the id attribute in the SVG; the row name only labels the test output.
        QTest::newRow("W") << QStringLiteral("w")
                           << QStringLiteral("Wiedergeben der Audioaufnahme des Punkts, auf den die Maus zeigt.");
        QTest::newRow("E") << QStringLiteral("e") << QStringLiteral("Entfernen des Punkts, auf den die Maus zeigt.");
        QTest::newRow("S") << QStringLiteral("s") << QStringLiteral("Speichern als: feedback.html");
        QTest::newRow("Leertaste") << QStringLiteral("leertaste") << QStringLiteral("Eine Seite nach unten springen.");
        QTest::newRow("Überschrift") << QStringLiteral("hinweis") << QStringLiteral("HINWEIS");
        QTest::newRow("Kasten") << QStringLiteral("hinweistext")
                                << QStringLiteral("Bitte starten Sie das Programm, indem Sie die relevanten Bilder "
                                                  "markieren und diese dann en bloc auf die Datei ziehen.");
        QTest::newRow("Pfeiltasten") << QStringLiteral("pfeiltasten")
                                     << QStringLiteral("Scrollen mit dem Mausrad oder mit den Pfeiltasten.");
        // The dashes are en dashes (U+2013).
        QTest::newRow("Satz unten")
            << QStringLiteral("satz")
            << QString::fromUtf8("Mit der Strg\u2013Taste einen roten oder mit der Shift\u2013Taste einen gr\u00fcnen "
                                 "Punkt setzen und dessen Audio aufnehmen. Die Aufnahme endet, sobald die Taste "
                                 "wieder losgelassen worden ist.");
    }

    // Every caption of the picture, exactly as written, read from the drawing's source.
    void beschriftungen()
    {
        QFETCH(QString, id);
        QFETCH(QString, text);
        QStringList ohneId;
        const auto texte = svgTexte(quellen + QStringLiteral("anleitung.svg"), &ohneId);
        // Checked before the text, so a malformed drawing is not reported as a wrong caption.
        QVERIFY(!texte.contains(QStringLiteral("xml-fehler")));
        QCOMPARE(texte.value(id), text);
    }

    // Beyond the captions, the drawing writes only the key labels.
    void nurTastenbeschriftungen()
    {
        QStringList ohneId;
        const auto texte = svgTexte(quellen + QStringLiteral("anleitung.svg"), &ohneId);
        // One entry for each row of beschriftungen_data. A new caption needs a row there and a
        // higher number here.
        QCOMPARE(texte.size(), 8);
        // Sorting makes the order in the drawing irrelevant, but a label written twice still
        // fails.
        ohneId.sort();
        QCOMPARE(ohneId, QStringList({QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("Shift"),
                                      QStringLiteral("Strg"), QStringLiteral("W")}));
    }

    // Legible at 100 %: every font size of the drawing is at least 11 px.
    void schriftgroessen()
    {
        QFile datei(quellen + QStringLiteral("anleitung.svg"));
        QVERIFY(datei.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(datei.readAll());
        static const QRegularExpression groesse(QStringLiteral("font-size:\\s*([0-9.]+)px"));
        int gefunden = 0;
        for (auto it = groesse.globalMatch(svg); it.hasNext();) {
            const double px = it.next().captured(1).toDouble();
            QVERIFY2(px >= 11, qPrintable(QStringLiteral("Schrift %1 px").arg(px)));
            ++gefunden;
        }
        // Without matches the loop would check nothing and the test would pass.
        QVERIFY(gefunden >= 3);
        // The pattern finds only the style form with a colon, so sizes given as attributes are
        // ruled out.
        QVERIFY(!svg.contains(QLatin1String("font-size=")));
    }

    void aktuellGerendert_data()
    {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<QString>("png");
        QTest::addColumn<QSize>("groesse"); // empty: the drawing's own size
        QTest::newRow("mikro") << QStringLiteral("mikro.svg") << QStringLiteral("mikro.png") << QSize(128, 128);
        QTest::newRow("anleitung") << QStringLiteral("anleitung.svg") << QStringLiteral("anleitung.png") << QSize();
        // 639 * 1.5 = 958.5 and 479 * 1.5 = 718.5, both rounded up.
        QTest::newRow("anleitung 1,5×") << QStringLiteral("anleitung.svg") << QStringLiteral("anleitung@1.5x.png")
                                        << QSize(959, 719);
        QTest::newRow("anleitung 2×") << QStringLiteral("anleitung.svg") << QStringLiteral("anleitung@2x.png")
                                      << QSize(1278, 958);
        // arg() replaces both places of %1, so 48 gives icons/hicolor/48x48/apps/klangmal.png.
        for (const int k : {16, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QStringLiteral("hicolor %1").arg(k)))
                << QStringLiteral("mikro.svg")
                << QStringLiteral("icons/hicolor/%1x%1/apps/klangmal.png").arg(k) << QSize(k, k);
    }

    // The committed PNGs are what render.sh makes of the current SVGs.
    void aktuellGerendert()
    {
        QFETCH(QString, svg);
        QFETCH(QString, png);
        QFETCH(QSize, groesse);
        const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
        if (rsvg.isEmpty())
            QSKIP("rsvg-convert fehlt (librsvg2-bin)");
        // Removed with its contents when the function returns, also after a failed check.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ziel = dir.filePath(QStringLiteral("neu.png"));
        QStringList argumente;
        if (!groesse.isEmpty())
            argumente << QStringLiteral("--width") << QString::number(groesse.width()) << QStringLiteral("--height")
                      << QString::number(groesse.height());
        argumente << QStringLiteral("--format") << QStringLiteral("png") << quellen + svg << QStringLiteral("-o")
                  << ziel;
        QProcess p;
        p.start(rsvg, argumente);
        // Also false if the program does not start or takes longer than 30 seconds.
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());

        const QImage neu = QImage(ziel).convertToFormat(QImage::Format_ARGB32);
        const QImage alt = QImage(quellen + png).convertToFormat(QImage::Format_ARGB32);
        // Two null images compare equal, so this check is needed for the comparison below to
        // notice a missing result.
        QVERIFY(!alt.isNull());
        // Compares pixels in a common format, so differences in PNG packing do not matter, but a
        // single differing pixel does.
        QVERIFY2(neu == alt, "PNG veraltet: assets/render.sh ausführen");
    }
};

// Creates no GUI application, so the tests here must keep to QImage; a QPixmap would need one.
QTEST_GUILESS_MAIN(test_anleitung_bilder)
#include "test_anleitung_bilder.moc"
