// The point list: removing a point renumbers the later ones and keeps the columns in step.
#include "spalte.h"

#include <QTest>

namespace {

// Three points told apart by every column.
sitzung dreiPunkte()
{
    sitzung s = spalte({{800, 600}, {600, 800}, {800, 600}}, 1344);
    punktHinzu(s, 0, 0.125, 0.25, rotDunkel);
    punktHinzu(s, 1, 0.5, 0.5, gruenDunkel);
    punktHinzu(s, 2, 0.875, 0.75, rotDunkel);
    return s;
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
        const sitzung vorher = dreiPunkte();
        sitzung s = dreiPunkte();
        s.p.punkte[2].fuellung = rotHell; // the circle on screen is removed with its point
        s.p.loeschen(i);
        QCOMPARE(s.p.anzahl(), int(bleiben.size()));
        QCOMPARE(s.p.horizontal.size(), size_t(bleiben.size()));
        QCOMPARE(s.p.vertikal.size(), size_t(bleiben.size()));
        QCOMPARE(s.p.farbe.size(), size_t(bleiben.size()));
        QCOMPARE(s.p.punkte.size(), size_t(bleiben.size()));
        QCOMPARE(s.p.aufnahme.size(), size_t(bleiben.size()));
        QCOMPARE(s.p.kennung.size(), size_t(bleiben.size()));
        // A removal counts as a change; a number out of range changes nothing.
        QCOMPARE(s.p.stand, vorher.p.stand + (bleiben.size() < 3 ? 1 : 0));
        for (int neu = 0; neu < bleiben.size(); ++neu) {
            const size_t a = size_t(bleiben[neu]), n = size_t(neu);
            QCOMPARE(s.p.fotonummer[n], vorher.p.fotonummer[a]);
            QCOMPARE(s.p.horizontal[n], vorher.p.horizontal[a]);
            QCOMPARE(s.p.vertikal[n], vorher.p.vertikal[a]);
            QCOMPARE(s.p.farbe[n], vorher.p.farbe[a]);
            QCOMPARE(s.p.punkte[n].fuellung, a == 2 ? rotHell : vorher.p.punkte[a].fuellung);
            // The kennung goes with its point: the recovery journal names points by it.
            QCOMPARE(s.p.kennung[n], vorher.p.kennung[a]);
            QCOMPARE(s.p.nummerVon(vorher.p.kennung[a]), neu);
        }
        if (bleiben.size() < 3)
            QCOMPARE(s.p.nummerVon(vorher.p.kennung[size_t(i)]), -1);
        // A point added afterwards gets a kennung no point had before.
        QCOMPARE(s.p.anhaengen({0, 0.5, 0.5, rotDunkel}, {rotDunkel}, nullptr), quint64(3));
    }

    // The only point goes; a recording flag is left as it was.
    void einzigenPunktLoeschen_data()
    {
        QTest::addColumn<bool>("hell");
        QTest::newRow("ruhend") << false;
        QTest::newRow("während einer Aufnahme") << true;
    }
    void einzigenPunktLoeschen()
    {
        QFETCH(bool, hell);
        sitzung s = spalte({{800, 600}}, 1344);
        punktHinzu(s, 0, 0.5, 0.5);
        s.p.hell = hell;
        s.p.loeschen(0);
        QCOMPARE(s.p.anzahl(), 0);
        QVERIFY(s.p.horizontal.empty() && s.p.vertikal.empty() && s.p.farbe.empty());
        QVERIFY(s.p.punkte.empty() && s.p.aufnahme.empty());
        QCOMPARE(s.p.hell, hell);
    }
};

QTEST_GUILESS_MAIN(test_punkteliste)
#include "test_punkteliste.moc"
