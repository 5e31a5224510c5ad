// Where a notice over the canvas goes: clear of the point it is about and of the one placed last.
#include "modell/hinweislage.h"
#include "spalte.h"

#include <QTest>

using namespace modell;

Q_DECLARE_METATYPE(hinweisrand)

class test_hinweislage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A canvas 756 rows high, a band of 50 rows 12 rows in from the edge: the bottom band is rows
    // 694 to 744, the top band 12 to 62. Photo 0 is 1344 × 1008, the radius 17 (with the outline 19).
    void lage_data()
    {
        QTest::addColumn<QList<int>>("zeilen"); // the canvas rows of the points to keep clear, in order
        QTest::addColumn<hinweisrand>("rand");
        QTest::newRow("keine Punkte") << QList<int>{} << hinweisrand::unten;
        QTest::newRow("Punkt in der Mitte") << QList<int>{378} << hinweisrand::unten;
        QTest::newRow("knapp über dem Band unten") << QList<int>{674} << hinweisrand::unten;
        QTest::newRow("Rand reicht ins Band unten") << QList<int>{676} << hinweisrand::oben;
        QTest::newRow("Punkt unten") << QList<int>{720} << hinweisrand::oben;
        QTest::newRow("oben und unten, der letzte unten") << QList<int>{30, 720} << hinweisrand::oben;
        QTest::newRow("oben und unten, der letzte oben") << QList<int>{720, 30} << hinweisrand::unten;
    }
    void lage()
    {
        QFETCH(QList<int>, zeilen);
        spaltenprobe s = spalte({{800, 600}}, 1344);
        std::vector<int> frei;
        for (int y : zeilen) {
            punktHinzu(s, 0, 0.5, double(y) / 1008);
            frei.push_back(s.p.anzahl() - 1);
        }
        frei.push_back(-1); // a point that is gone is no obstacle
        QTEST(hinweislage(s.v, s.p, frei, 756, 50, 12), "rand");
    }
};

QTEST_GUILESS_MAIN(test_hinweislage)
#include "test_hinweislage.moc"
