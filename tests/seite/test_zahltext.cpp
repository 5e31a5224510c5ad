/*
 * Pins down how a double becomes text and how that text is read back. Fixed tables state the exact
 * spelling for chosen values and which texts are accepted or refused, while a seeded random run
 * checks the round trip and the shortest form on values no table lists. Writing, reading and the
 * check of a text against a value are tested together, so a change to the notation has to keep all
 * three in step. Each table method fills the rows that Qt Test hands one by one to the method of
 * the same name without _data.
 */
#include "seite/zahltext.h"

#include <QRandomGenerator>
#include <QTest>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace seite;

class zahltextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void form_data()
    {
        QTest::addColumn<double>("wert");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("null") << 0.0 << QByteArray("0.0");
        // The sign of zero must survive. The expected value is compared as text, so "0.0" would
        // fail here although 0.0 == -0.0.
        QTest::newRow("minus null") << -0.0 << QByteArray("-0.0");
        QTest::newRow("eins") << 1.0 << QByteArray("1.0");
        QTest::newRow("19/42") << 19.0 / 42.0 << QByteArray("0.4523809523809524");
        QTest::newRow("ein Drittel") << 1.0 / 3.0 << QByteArray("0.3333333333333333");
        QTest::newRow("0.1") << 0.1 << QByteArray("0.1");
        // The sum is not the double nearest to 0.3, so it needs all 17 digits, while 0.1 alone
        // gets by with one.
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << QByteArray("0.30000000000000004");
        QTest::newRow("negativ") << -0.125 << QByteArray("-0.125");
        QTest::newRow("Grenze 0.0001") << 0.0001 << QByteArray("0.0001");
        QTest::newRow("negative Grenze") << -0.0001 << QByteArray("-0.0001");
        // The neighbouring doubles on either side show that the limit itself still belongs to the
        // plain notation: one step down switches to an exponent, one step up does not.
        QTest::newRow("knapp über 0.0001") << std::nextafter(0.0001, 1.0) << QByteArray("0.00010000000000000002");
        QTest::newRow("knapp unter 0.0001") << std::nextafter(0.0001, 0.0) << QByteArray("9.999999999999999e-05");
        QTest::newRow("5e-05") << 5e-05 << QByteArray("5e-05");
        QTest::newRow("-5e-05") << -5e-05 << QByteArray("-5e-05");
        QTest::newRow("0.00012345") << 0.00012345 << QByteArray("0.00012345");
        QTest::newRow("1.5e-07") << 1.5e-07 << QByteArray("1.5e-07");
        QTest::newRow("dreistelliger Exponent") << 1e-100 << QByteArray("1e-100");
        QTest::newRow("kleinste Zahl") << std::numeric_limits<double>::denorm_min() << QByteArray("5e-324");
        QTest::newRow("ganz groß") << 123456.0 << QByteArray("123456.0");
        QTest::newRow("mit Bruch") << 123456.789 << QByteArray("123456.789");
        // Doubles are 2 apart in this range, so this is the last one below 1e16 and the largest
        // still written without an exponent.
        QTest::newRow("unter 1e16") << 9999999999999998.0 << QByteArray("9999999999999998.0");
        QTest::newRow("1e16") << 1e16 << QByteArray("1e+16");
        QTest::newRow("1e22") << 1e22 << QByteArray("1e+22");
        QTest::newRow("keine Zahl") << std::numeric_limits<double>::quiet_NaN() << QByteArray("NaN");
        QTest::newRow("unendlich") << -std::numeric_limits<double>::infinity() << QByteArray("-Infinity");
    }

    void form()
    {
        QFETCH(double, wert);
        QFETCH(QByteArray, text);
        QCOMPARE(zahltext(wert), text);
    }

    // Any position, from the working window's arithmetic or not, reads back as the same double,
    // in the shortest text: no shorter number of digits rounds to it.
    void liestSichZurueck()
    {
        // A fixed seed gives the same values on each run, so a failure can be repeated.
        QRandomGenerator zufall(4711);
        for (int n = 0; n < 20000; ++n) {
            double wert;
            if (n % 3 == 0) {
                wert = zufall.generateDouble();
            } else if (n % 3 == 1) {
                // The width is 1 to 4000, so the division is never by zero. The upper bound of
                // bounded() is exclusive, hence the + 1: the quotient covers 0 to 1 with both
                // ends.
                const int breite = 1 + int(zufall.bounded(4000));
                wert = double(zufall.bounded(breite + 1)) / breite;
            } else {
                // Random bit patterns reach signs, tiny and huge exponents that the other two
                // branches miss. NaN and infinity are skipped because their texts are not meant to
                // read back.
                quint64 bits = zufall.generate64();
                std::memcpy(&wert, &bits, sizeof wert);
                if (!std::isfinite(wert))
                    continue;
            }
            const QByteArray text = zahltext(wert);
            const double zurueck = std::strtod(text.constData(), nullptr);
            // Bits are compared instead of values, because == would let a lost minus sign on zero
            // pass.
            QVERIFY2(std::bit_cast<quint64>(zurueck) == std::bit_cast<quint64>(wert), text.constData());
            // A page read back takes every text the writer writes, as the same double.
            const std::optional<double> gelesen = zahlLesen(text);
            QVERIFY2(gelesen && std::bit_cast<quint64>(*gelesen) == std::bit_cast<quint64>(wert), text.constData());
            QVERIFY(zahltextPasst(text, wert));

            const bool exponent = text.contains('e');
            const double betrag = std::fabs(wert);
            // Zero lies below 0.0001 but is written as "0.0", so it is exempt from the exponent
            // rule.
            QVERIFY2(exponent == (betrag != 0 && (betrag < 0.0001 || betrag >= 1e16)), text.constData());
            if (!exponent)
                QVERIFY2(text.contains('.') && !text.endsWith('.'), text.constData());

            // Reduces the text to its significant digits: "0.00012345" becomes "000012345", then
            // "12345"; "123456.0" becomes "123456". The size checks keep one digit for zero.
            QByteArray ziffern = text.left(exponent ? text.indexOf('e') : text.size());
            ziffern.replace("-", "").replace(".", "");
            while (ziffern.startsWith('0') && ziffern.size() > 1)
                ziffern.remove(0, 1);
            while (ziffern.endsWith('0') && ziffern.size() > 1)
                ziffern.chop(1);
            if (ziffern.size() > 1) {
                char kuerzer[40];
                // %e prints one digit before the point, so a precision of size - 2 gives one digit
                // fewer than the text has. For 0.125 the digits are "125", the precision is 1, and
                // the two-digit result no longer reads as 0.125. A single digit is left out above,
                // as its precision would be -1.
                std::snprintf(kuerzer, sizeof kuerzer, "%.*e", int(ziffern.size()) - 2, wert);
                QVERIFY2(std::strtod(kuerzer, nullptr) != wert, text.constData());
            }
        }
    }

    // Reading a page back: only number texts of the writer's grammar, nothing that could be
    // script, nothing that is not a finite double.
    void lesen_data()
    {
        // In rows marked false the value column is only a filler; lesen() does not use it there.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("gueltig");
        QTest::addColumn<double>("wert");
        QTest::newRow("0.0") << QByteArray("0.0") << true << 0.0;
        QTest::newRow("ohne Bruch") << QByteArray("1") << true << 1.0;
        QTest::newRow("negativ") << QByteArray("-0.125") << true << -0.125;
        QTest::newRow("Exponent") << QByteArray("5e-05") << true << 5e-05;
        QTest::newRow("großes E, Plus") << QByteArray("1.5E+2") << true << 150.0;
        QTest::newRow("mehr Ziffern als nötig") << QByteArray("0.50000000000000000001") << true << 0.5;
        QTest::newRow("leer") << QByteArray() << false << 0.0;
        QTest::newRow("NaN") << QByteArray("NaN") << false << 0.0;
        QTest::newRow("Infinity") << QByteArray("-Infinity") << false << 0.0;
        // Well formed, but beyond the range of a double, so it is refused rather than read as
        // infinity.
        QTest::newRow("zu groß") << QByteArray("1e999") << false << 0.0;
        QTest::newRow("Plus vorn") << QByteArray("+0.5") << false << 0.0;
        QTest::newRow("Punkt vorn") << QByteArray(".5") << false << 0.0;
        QTest::newRow("Punkt hinten") << QByteArray("5.") << false << 0.0;
        QTest::newRow("Exponent ohne Ziffern") << QByteArray("5e") << false << 0.0;
        QTest::newRow("Hexadezimal") << QByteArray("0x10") << false << 0.0;
        QTest::newRow("Leerzeichen") << QByteArray(" 0.5") << false << 0.0;
        // Starts with a valid number: the whole text has to match, not just its beginning.
        QTest::newRow("Skript") << QByteArray("0.5);alert(1") << false << 0.0;
        // 52 characters of otherwise valid grammar, so only the length can be the reason for
        // refusal.
        QTest::newRow("zu lang") << QByteArray("0." + QByteArray(50, '1')) << false << 0.0;
    }

    void lesen()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, gueltig);
        QFETCH(double, wert);
        const std::optional<double> gelesen = zahlLesen(text);
        QCOMPARE(gelesen.has_value(), gueltig);
        if (gueltig) {
            QCOMPARE(*gelesen, wert);
            QVERIFY(zahltextPasst(text, wert));
            // One representable step away must already fail, which makes the match exact; QCOMPARE
            // on doubles tolerates small differences. A valid row with the value 2.0 would break
            // this line, since nextafter(2.0, 2.0) returns 2.0 itself.
            QVERIFY(!zahltextPasst(text, std::nextafter(wert, 2.0)));
        } else if (!text.isEmpty()) {
            // 0.5 is what a lenient parser would take from "+0.5", ".5", " 0.5" or the script row,
            // so a partial match would show up here. The empty text is left out because it matches
            // by rule, as checked below.
            QVERIFY(!zahltextPasst(text, 0.5));
        }
        QVERIFY(zahltextPasst({}, 0.25)); // no text: the writer's own
    }
};

// Runs with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(zahltextTest)
#include "test_zahltext.moc"
