// The point list: removing a point renumbers the later ones and keeps the columns in step; a point
// put back takes its old place with its kennung; the running recording goes with its point.
#include "spalte.h"

#include <QTest>

using namespace modell;

namespace {

// Three points told apart by every column.
spaltenprobe dreiPunkte()
{
    spaltenprobe s = spalte({{800, 600}, {600, 800}, {800, 600}}, 1344);
    punktHinzu(s, 0, 0.125, 0.25, rotDunkel);
    punktHinzu(s, 1, 0.5, 0.5, gruenDunkel);
    punktHinzu(s, 2, 0.875, 0.75, rotDunkel);
    return s;
}

bool gleich(const punkt &a, const punkt &b)
{
    return a.fotonummer == b.fotonummer && a.horizontal == b.horizontal && a.vertikal == b.vertikal
           && a.farbe == b.farbe && a.horizontaltext == b.horizontaltext && a.vertikaltext == b.vertikaltext;
}

} // namespace

class test_punkteliste : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loeschen_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<QList<int>>("bleiben"); // former numbers of the remaining points, in order
        QTest::newRow("Punkt 0 von 3") << 0 << QList<int>{1, 2};
        QTest::newRow("Punkt 1 von 3") << 1 << QList<int>{0, 2};
        QTest::newRow("Punkt 2 von 3") << 2 << QList<int>{0, 1};
        QTest::newRow("Nummer zu groß") << 3 << QList<int>{0, 1, 2};
        QTest::newRow("Nummer negativ") << -1 << QList<int>{0, 1, 2};
    }
    void loeschen()
    {
        QFETCH(int, i);
        QFETCH(QList<int>, bleiben);
        const spaltenprobe vorher = dreiPunkte();
        spaltenprobe s = dreiPunkte();
        const std::optional<punkteliste::eintrag> weg = s.p.loeschen(i);
        QCOMPARE(weg.has_value(), bleiben.size() < 3);
        QCOMPARE(s.p.anzahl(), int(bleiben.size()));
        QCOMPARE(s.p.kennungen().size(), size_t(bleiben.size()));
        // A removal counts as a change; a number out of range changes nothing.
        QCOMPARE(s.p.stand(), vorher.p.stand() + (weg ? 1 : 0));
        for (int neu = 0; neu < bleiben.size(); ++neu) {
            const int a = bleiben[neu];
            QVERIFY(gleich(s.p.wert(neu), vorher.p.wert(a)));
            // The kennung goes with its point: the recovery journal names points by it.
            QCOMPARE(s.p.kennung(neu), vorher.p.kennung(a));
            QCOMPARE(s.p.nummerVon(vorher.p.kennung(a)), neu);
        }
        if (!weg)
            return;
        QVERIFY(gleich(weg->wert, vorher.p.wert(i)));
        QCOMPARE(s.p.nummerVon(weg->kennung), -1);

        // Put back, it is the same point at the same place: the list is as before, one change on.
        s.p.einfuegen(i, *weg);
        QCOMPARE(s.p.anzahl(), 3);
        QCOMPARE(s.p.stand(), vorher.p.stand() + 2);
        for (int n = 0; n < 3; ++n) {
            QVERIFY(gleich(s.p.wert(n), vorher.p.wert(n)));
            QCOMPARE(s.p.kennung(n), vorher.p.kennung(n));
        }
        // A point added afterwards gets a kennung no point had before.
        QCOMPARE(s.p.anhaengen({0, 0.5, 0.5, rotDunkel}, nullptr), quint64(3));
    }

    // The number texts a page held stay with the point when it leaves and comes back.
    void textBleibt()
    {
        spaltenprobe s = spalte({{800, 600}}, 1344);
        punkt p{0, 0.1, 0.2, gruenDunkel, "0.1000", "0.2000"};
        s.p.anhaengen(p, nullptr);
        std::optional<punkteliste::eintrag> e = s.p.loeschen(0);
        QVERIFY(e);
        s.p.einfuegen(0, *e);
        QVERIFY(gleich(s.p.wert(0), p));
    }

    // The only point goes; a recording that ran for it is no longer the running one, one of
    // another point stays.
    void laufendeAufnahme_data()
    {
        QTest::addColumn<int>("laufendBei"); // -1: no recording runs
        QTest::addColumn<int>("weg");
        QTest::addColumn<bool>("laeuftNoch");
        QTest::newRow("ruhend") << -1 << 0 << false;
        QTest::newRow("Aufnahme des Punkts") << 1 << 1 << false;
        QTest::newRow("Aufnahme eines anderen") << 2 << 0 << true;
    }
    void laufendeAufnahme()
    {
        QFETCH(int, laufendBei);
        QFETCH(int, weg);
        spaltenprobe s = dreiPunkte();
        if (laufendBei >= 0)
            s.p.laufendSetzen(laufendeaufnahme{s.p.kennung(laufendBei), basis::linkeTaste::shift});
        s.p.loeschen(weg);
        QTEST(s.p.laufend().has_value(), "laeuftNoch");
        if (s.p.laufend())
            QCOMPARE(s.p.nummerVon(s.p.laufend()->kennung), laufendBei - 1);
    }
};

QTEST_GUILESS_MAIN(test_punkteliste)
#include "test_punkteliste.moc"
