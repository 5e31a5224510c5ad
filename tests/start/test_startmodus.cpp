/*
 * Checks the choice of start mode as a pure table of inputs and results, with no window opened. Qt
 * Test calls wahl once per row that wahl_data adds, and a separate case looks at the wording of
 * the missing-converter text.
 */
#include "start/startmodus.h"

#include <QTest>

using namespace start;

// Lets the enum travel through the test table as a QVariant; the macro must stand outside any
// namespace and before the first use of the type.
Q_DECLARE_METATYPE(startmodus)

class test_startmodus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wahl_data()
    {
        QTest::addColumn<int>("suchergebnis");
        // Counts the program name too: 1 means no picture, 5 means four.
        QTest::addColumn<int>("argumentzahl");
        QTest::addColumn<QString>("system");
        QTest::addColumn<startmodus>("modus");

        const QString w = QStringLiteral("Windows");
        const QString l = QStringLiteral("Linux");
        QTest::newRow("gefunden, kein Bild, Linux") << 0 << 1 << l << startmodus::anleitungsfenster;
        QTest::newRow("gefunden, kein Bild, Windows") << 0 << 1 << w << startmodus::anleitungsfenster;
        QTest::newRow("gefunden, ein Bild") << 0 << 2 << l << startmodus::arbeitsfenster;
        QTest::newRow("gefunden, vier Bilder, Windows") << 0 << 5 << w << startmodus::arbeitsfenster;
        // With status 1 the system decides and pictures make no difference: 1 and 3 arguments give
        // the same mode.
        QTest::newRow("Windows ohne Konverter, kein Bild") << 1 << 1 << w << startmodus::ersteinrichtung;
        QTest::newRow("Windows ohne Konverter, Bilder") << 1 << 3 << w << startmodus::ersteinrichtung;
        QTest::newRow("Linux ohne Konverter, kein Bild") << 1 << 1 << l << startmodus::konverterFehlt;
        QTest::newRow("Linux ohne Konverter, Bilder") << 1 << 2 << l << startmodus::konverterFehlt;
        // Not being Windows is enough for the message; the system need not be Linux.
        QTest::newRow("Darwin ohne Konverter") << 1 << 2 << QStringLiteral("Darwin") << startmodus::konverterFehlt;
        // Statuses other than 0 and 1, negative ones included, give no mode on either system.
        QTest::newRow("Status 2, Linux") << 2 << 2 << l << startmodus::keiner;
        QTest::newRow("Status 2, Windows") << 2 << 1 << w << startmodus::keiner;
        QTest::newRow("Status 127") << 127 << 3 << l << startmodus::keiner;
        QTest::newRow("Status -1") << -1 << 1 << w << startmodus::keiner;
    }

    void wahl()
    {
        QFETCH(int, suchergebnis);
        QFETCH(int, argumentzahl);
        QFETCH(QString, system);
        QFETCH(startmodus, modus);
        QCOMPARE(startmodusWaehlen(suchergebnis, argumentzahl, system), modus);
    }

    void meldungNenntInstallation()
    {
        const QString text = konverterFehltText();
        QVERIFY(text.contains(QLatin1String("Klangmal braucht das Programm ffmpeg")));
        QVERIFY(text.contains(QLatin1String("sudo apt install ffmpeg")));
    }
};

QTEST_GUILESS_MAIN(test_startmodus)
#include "test_startmodus.moc"
