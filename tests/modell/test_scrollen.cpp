// Scrolling by wheel and keys, and the redraw at a new width.
#include "modell/geometrie.h"
#include "modell/scrollen.h"
#include "spalte.h"

#include <QTest>

// What the tests follow is s.g.shift, the canvas row of the column's top. A scroll changes it by a
// share of the canvas height H and drops the fraction toward zero; a new width rescales it. The
// points keep their photo-relative position throughout, so their canvas position has to follow
// from the shift and the displayed photo sizes.
class test_scrollen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tasten_data()
    {
        QTest::addColumn<QString>("taste");
        QTest::addColumn<int>("H");
        // The shift expected after each press; the length of the list is also the number of
        // presses.
        QTest::addColumn<QList<qlonglong>>("folge");
        // A step is 0.3 × 755 = 226.5. The shift is a whole number after every press, so the
        // halves never add up: -226 - 226.5 = -452.5 becomes -452, not -453.
        QTest::newRow("dreimal hinunter") << "hinunter" << 755 << QList<qlonglong>{-226, -452, -678};
        QTest::newRow("Leertaste") << "sprung" << 755 << QList<qlonglong>{-679}; // -679.5
        // A jump is 0.9 of the height: 0.9 × 756 = 680.4, then -680 - 680.4 = -1360.4.
        QTest::newRow("zweimal Leertaste") << "sprung" << 756 << QList<qlonglong>{-680, -1360};
        QTest::newRow("hinauf ab 0") << "hinauf" << 755 << QList<qlonglong>{226, 452};
    }
    void tasten()
    {
        QFETCH(QString, taste);
        QFETCH(int, H);
        QFETCH(QList<qlonglong>, folge);
        sitzung s = spalte({{800, 600}, {600, 800}}, 1344);
        for (const qlonglong erwartet : folge) {
            // Any name other than the first two means sprung, so a misspelt row would test the
            // jump.
            const bool neu = taste == u"hinunter" ? hinunter(s, H) : taste == u"hinauf" ? hinauf(s, H) : sprung(s, H);
            QVERIFY(neu);
            QCOMPARE(s.g.shift, erwartet);
        }
        // Without a width argument a scroll keeps the width the column already has.
        QCOMPARE(s.f.foto[0].anzeigebreit, 1344);
    }

    // Only the sign counts; both wheel forms work, and an event that meets both tests makes two steps.
    void mausrad_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("knopf");
        QTest::addColumn<qlonglong>("shift");
        QTest::addColumn<bool>("neu");
        QTest::newRow("Rad zum Benutzer") << -120 << int(radknopf::keiner) << -226LL << true;
        QTest::newRow("Rad weg") << 120 << int(radknopf::keiner) << 226LL << true;
        QTest::newRow("kleines Delta") << -1 << int(radknopf::keiner) << -226LL << true;
        QTest::newRow("großes Delta") << 960 << int(radknopf::keiner) << 226LL << true;
        QTest::newRow("Knopf 5") << 0 << int(radknopf::runter) << -226LL << true;
        QTest::newRow("Knopf 4") << 0 << int(radknopf::hoch) << 226LL << true;
        QTest::newRow("nichts") << 0 << int(radknopf::keiner) << 0LL << false;
        // The result is true although the shift ends at 0 again: it tells that a step was made,
        // not that the position differs.
        QTest::newRow("beide Tests") << -120 << int(radknopf::hoch) << 0LL << true; // -226, then +226.5
    }
    void mausrad()
    {
        QFETCH(int, delta);
        QFETCH(int, knopf);
        sitzung s = spalte({{800, 600}}, 1344);
        // The table holds the button as an int, hence the cast back; the leading :: reaches the
        // free function past this slot of the same name.
        QTEST(::mausrad(s, delta, radknopf(knopf), 755), "neu");
        QTEST(s.g.shift, "shift");
    }

    // Scrolling up from 0 moves the column down; the band above it belongs to no photo.
    void leeresBandOben()
    {
        sitzung s = spalte({{800, 600}, {600, 800}}, 1344);
        hinauf(s, 755);
        QCOMPARE(s.g.shift, 226LL);
        // Photo 0 starts at the top of the column, so its top row equals the shift.
        QCOMPARE(fotooben(s, 0), 226LL);
        QCOMPARE(a2lp(s, 0), -1);
        QCOMPARE(a2lp(s, 225), -1);
        QCOMPARE(a2lp(s, 226), 0);
        for (int i = 0; i < 10; ++i)
            hinauf(s, 755);
        // Eleven steps in all, each worth 226 once the half row is dropped: 11 × 226 = 2486.
        QCOMPARE(s.g.shift, 2486LL); // nothing stops it
    }

    void neueBreite_data()
    {
        QTest::addColumn<int>("alt");
        QTest::addColumn<qlonglong>("shift");
        QTest::addColumn<int>("neu");
        QTest::addColumn<qlonglong>("neuerShift");
        QTest::newRow("schmaler") << 1344 << -678LL << 1000 << -504LL; // -504.46, toward zero
        // The shift scales by new width over old, -504 × 1344 / 1000. Together with the row before
        // it this shows that going there and back can lose a row, -678 to -677.
        QTest::newRow("breiter") << 1000 << -504LL << 1344 << -677LL;  // -677.38
        QTest::newRow("gleich") << 1344 << -678LL << 1344 << -678LL;
        QTest::newRow("Band oben") << 1344 << 226LL << 1000 << 168LL;
        // An old width of 0 gives no ratio to scale by, so the shift has to stay as it is.
        QTest::newRow("aus Breite 0") << 0 << -50LL << 1344 << -50LL;
    }
    void neueBreite()
    {
        QFETCH(int, alt);
        QFETCH(qlonglong, shift);
        QFETCH(int, neu);
        sitzung s = spalte({{800, 600}, {600, 800}}, alt, shift);
        erneuern(s, neu);
        QTEST(s.g.shift, "neuerShift");
        // Every photo has to take the new width, whatever the shift does, including the case that
        // starts from width 0.
        for (const foto &f : s.f.foto) {
            QCOMPARE(f.anzeigebreit, neu);
            QCOMPARE(f.anzeigehoch, foto::anzeigehoehe(f.pixel, neu));
        }
    }

    // From 1344 to 1000 at -678: photos and points are laid out again at the new width.
    void fotosUndPunkteBeiNeuerBreite()
    {
        sitzung s = spalte({{800, 600}, {600, 800}}, 1344, -678);
        punktHinzu(s, 1, 0.5, 0.25);
        QCOMPARE(l2ax(s, 0), 672LL);
        QCOMPARE(l2ay(s, 0), 779LL); // -678 + 1009 + 448
        QCOMPARE(punktradius(s), 17);

        erneuern(s, 1000);
        QCOMPARE(s.g.shift, -504LL);
        QCOMPARE(s.f.foto[0].anzeigehoch, 750);
        QCOMPARE(s.f.foto[1].anzeigehoch, 1333);
        // -504 + 750 + 1: the shift, the new height of photo 0 and its gap row.
        QCOMPARE(fotooben(s, 1), 247LL);
        QCOMPARE(punktradius(s), 13);
        QCOMPARE(l2ax(s, 0), 500LL);
        QCOMPARE(l2ay(s, 0), 580LL); // 247 + 333.25
        // The stored fractions must not change; rewriting them from rounded canvas positions would
        // make a point drift with each resize.
        QCOMPARE(s.p.horizontal[0], 0.5);
        QCOMPARE(s.p.vertikal[0], 0.25);
    }

    // The window passes its current width: a scroll lays the column out at it as well.
    void scrollenBeiNeuerBreite()
    {
        sitzung s = spalte({{800, 600}}, 1344);
        hinunter(s, 755, 1000);
        // -226 × 1000 / 1344 = -168.15. The step comes first and the rescaling after it; the other
        // order would leave -226.
        QCOMPARE(s.g.shift, -168LL); // -226, then rescaled to 1000
        QCOMPARE(s.f.foto[0].anzeigebreit, 1000);
    }

    // A circle still bright from a recording shows its settled colour after any scroll.
    void scrollenZeigtGesetzteFarbe_data()
    {
        QTest::addColumn<QString>("taste");
        QTest::newRow("hinunter") << "hinunter";
        QTest::newRow("hinauf") << "hinauf";
        QTest::newRow("sprung") << "sprung";
        QTest::newRow("mausrad") << "mausrad";
    }
    void scrollenZeigtGesetzteFarbe()
    {
        QFETCH(QString, taste);
        sitzung s = spalte({{800, 600}}, 1344);
        punktHinzu(s, 0, 0.25, 0.25, gruenDunkel);
        punktHinzu(s, 0, 0.75, 0.75, rotDunkel);
        // Sets up by hand the state during a recording: the last circle bright and hell set. Point
        // 0 is already settled and has another colour, so the checks below also show that each
        // circle gets its own farbe back.
        s.p.punkte[1].fuellung = rotHell;
        s.p.hell = true;
        if (taste == u"hinunter")
            hinunter(s, 755);
        else if (taste == u"hinauf")
            hinauf(s, 755);
        else if (taste == u"sprung")
            sprung(s, 755);
        else
            ::mausrad(s, -120, radknopf::keiner, 755);
        QCOMPARE(s.p.punkte[0].fuellung, gruenDunkel);
        QCOMPARE(s.p.punkte[1].fuellung, rotDunkel);
        QVERIFY(s.p.hell); // the recording goes on
    }
};

QTEST_GUILESS_MAIN(test_scrollen)
#include "test_scrollen.moc"
