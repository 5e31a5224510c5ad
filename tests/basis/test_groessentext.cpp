// Every size the user reads goes through one function: the unit changes where the rounded number
// would reach 1000, a tenth is shown below 100 of a unit.
#include "basis/groessentext.h"

#include <QTest>

using namespace basis;

// Feeds byte counts to groesseText and compares the whole German text, decimal comma and unit
// included, with several rows set in pairs on either side of a switch of unit or precision.
class test_groessentext : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formen_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("leer") << qint64(0) << "0 Bytes";
        QTest::newRow("ein Byte") << qint64(1) << "1 Byte";
        QTest::newRow("Bytes") << qint64(812) << "812 Bytes";
        QTest::newRow("ein kB") << qint64(1000) << "1 kB";
        QTest::newRow("kB") << qint64(38400) << "38 kB";
        // 38400 / 1000 = 38.4 gives 38 and 38500 / 1000 = 38.5 gives 39: a half rounds up.
        QTest::newRow("kB aufgerundet") << qint64(38500) << "39 kB";
        QTest::newRow("höchste kB") << qint64(999'499) << "999 kB";
        // 999.5 kB would round to 1000 kB, so the unit moves on to MB.
        QTest::newRow("gerundet ein MB") << qint64(999'500) << "1,0 MB";
        QTest::newRow("MB") << qint64(12'400'000) << "12,4 MB";
        QTest::newRow("knapp 100 MB") << qint64(99'940'000) << "99,9 MB";
        // 99.96 would round to 100,0, so the tenth is dropped: the rounded number decides, not the
        // raw one.
        QTest::newRow("gerundet 100 MB") << qint64(99'960'000) << "100 MB";
        QTest::newRow("über 100 MB") << qint64(101'000'000) << "101 MB";
        QTest::newRow("gerundet ein GB") << qint64(999'600'000) << "1,0 GB";
        QTest::newRow("GB") << qint64(1'234'000'000) << "1,2 GB";
        QTest::newRow("TB") << qint64(2'500'000'000'000) << "2,5 TB";
    }
    void formen()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(groesseText(bytes), text);
    }
};

QTEST_APPLESS_MAIN(test_groessentext)
#include "test_groessentext.moc"
