// Scrolling by wheel and keys, and the redraw at a new width.
#include "modell/geometrie.h"
#include "modell/scrollen.h"
#include "spalte.h"

#include <QTest>

using namespace modell;

// Checks that scroll steps move the column by a share of the window height, and that a new width
// rescales the scroll position, photo heights and points together. Each test builds a fresh
// spaltenprobe, calls the scroll functions or erneuern on it and reads the result back. The shift
// is a whole number, negative once the column has moved up, and each step starts from the value
// already cut.
class test_scrollen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A step of hinunter or hinauf comes to 0.3 of H and sprung to 0.9, cut toward zero after each
    // press. At 755 a step is 226.5: 0 gives -226, then -452.5 gives -452, then -678.5 gives -678.
    // Three steps taken at once would give -679.
    void tasten_data()
    {
        QTest::addColumn<QString>("taste");
        QTest::addColumn<int>("H");
        QTest::addColumn<QList<qlonglong>>("folge");
        QTest::newRow("dreimal hinunter") << "hinunter" << 755 << QList<qlonglong>{-226, -452, -678};
        QTest::newRow("Leertaste") << "sprung" << 755 << QList<qlonglong>{-679}; // -679.5
        QTest::newRow("zweimal Leertaste") << "sprung" << 756 << QList<qlonglong>{-680, -1360};
        QTest::newRow("hinauf ab 0") << "hinauf" << 755 << QList<qlonglong>{226, 452};
    }
    void tasten()
    {
        QFETCH(QString, taste);
        QFETCH(int, H);
        QFETCH(QList<qlonglong>, folge);
        spaltenprobe s = spalte({{800, 600}, {600, 800}}, 1344);
        for (const qlonglong erwartet : folge) {
            // Any taste other than the two named runs sprung, so a row for a further key needs its
            // own branch here.
            const bool neu = taste == u"hinunter" ? hinunter(s.v, s.f, H) : taste == u"hinauf" ? hinauf(s.v, s.f, H) : sprung(s.v, s.f, H);
            QVERIFY(neu);
            QCOMPARE(s.v.shift, erwartet);
        }
        QCOMPARE(s.v.breite, 1344);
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
        // Ends at 0 like the row before it, but with neu true: 0.5 is cut to 0 after the second
        // step. The shift alone would not tell two opposite steps from none.
        QTest::newRow("beide Tests") << -120 << int(radknopf::hoch) << 0LL << true; // -226, then +226.5
    }
    void mausrad()
    {
        QFETCH(int, delta);
        QFETCH(int, knopf);
        spaltenprobe s = spalte({{800, 600}}, 1344);
        // The leading :: reaches the function under test, which this slot of the same name would
        // otherwise hide.
        QTEST(::mausrad(s.v, s.f, delta, radknopf(knopf), 755), "neu");
        QTEST(s.v.shift, "shift");
    }

    // Scrolling up from 0 moves the column down; the band above it belongs to no photo.
    void leeresBandOben()
    {
        spaltenprobe s = spalte({{800, 600}, {600, 800}}, 1344);
        hinauf(s.v, s.f, 755);
        QCOMPARE(s.v.shift, 226LL);
        QCOMPARE(fotooben(s.v, 0), 226LL);
        QCOMPARE(fotoUnter(s.v, 0), -1);
        QCOMPARE(fotoUnter(s.v, 225), -1);
        QCOMPARE(fotoUnter(s.v, 226), 0);
        // Each press adds 226.5 and is cut again, so ten presses add 2260 to the 226. Summing the
        // fractions first would give 2491.
        for (int i = 0; i < 10; ++i)
            hinauf(s.v, s.f, 755);
        QCOMPARE(s.v.shift, 2486LL); // nothing stops it
    }

    // The shift scales by neu / alt and is cut toward zero, so going to 1000 and back does not
    // restore it: -678 becomes -504, then -677.
    void neueBreite_data()
    {
        QTest::addColumn<int>("alt");
        QTest::addColumn<qlonglong>("shift");
        QTest::addColumn<int>("neu");
        QTest::addColumn<qlonglong>("neuerShift");
        QTest::newRow("schmaler") << 1344 << -678LL << 1000 << -504LL; // -504.46, toward zero
        QTest::newRow("breiter") << 1000 << -504LL << 1344 << -677LL;  // -677.38
        QTest::newRow("gleich") << 1344 << -678LL << 1344 << -678LL;
        QTest::newRow("Band oben") << 1344 << 226LL << 1000 << 168LL;
        // An old width of 0 gives no ratio to scale by, so the shift has to stay as it was.
        QTest::newRow("aus Breite 0") << 0 << -50LL << 1344 << -50LL;
    }
    void neueBreite()
    {
        QFETCH(int, alt);
        QFETCH(qlonglong, shift);
        QFETCH(int, neu);
        spaltenprobe s = spalte({{800, 600}, {600, 800}}, alt, shift);
        erneuern(s.v, s.f, neu);
        QTEST(s.v.shift, "neuerShift");
        QCOMPARE(s.v.breite, neu);
        for (std::size_t k = 0; k < s.f.foto.size(); ++k)
            QCOMPARE(s.v.hoehen[k], foto::anzeigehoehe(s.f.foto[k].pixel, neu));
    }

    // From 1344 to 1000 at -678: photos and points are laid out again at the new width.
    void fotosUndPunkteBeiNeuerBreite()
    {
        spaltenprobe s = spalte({{800, 600}, {600, 800}}, 1344, -678);
        punktHinzu(s, 1, 0.5, 0.25);
        QCOMPARE(l2ax(s.v, s.p, 0), 672LL);
        QCOMPARE(l2ay(s.v, s.p, 0), 779LL); // -678 + 1009 + 448
        QCOMPARE(punktradius(s.v), 17);

        erneuern(s.v, s.f, 1000);
        QCOMPARE(s.v.shift, -504LL);
        QCOMPARE(s.v.hoehen[0], 750);
        QCOMPARE(s.v.hoehen[1], 1333);
        QCOMPARE(fotooben(s.v, 1), 247LL);
        QCOMPARE(punktradius(s.v), 13);
        QCOMPARE(l2ax(s.v, s.p, 0), 500LL);
        QCOMPARE(l2ay(s.v, s.p, 0), 580LL); // 247 + 333.25
        // The point keeps its place as fractions of its photo; only the display coordinates
        // derived from them follow the width.
        QCOMPARE(s.p.horizontal(0), 0.5);
        QCOMPARE(s.p.vertikal(0), 0.25);
    }

    // The window passes its current width: a scroll lays the column out at it as well.
    void scrollenBeiNeuerBreite()
    {
        spaltenprobe s = spalte({{800, 600}}, 1344);
        // The step comes first and its result is rescaled: -226 × 1000 / 1344 = -168.15. Rescaling
        // first would leave 0 unchanged and end at -226.
        hinunter(s.v, s.f, 755, 1000);
        QCOMPARE(s.v.shift, -168LL); // -226, then rescaled to 1000
        QCOMPARE(s.v.breite, 1000);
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
        spaltenprobe s = spalte({{800, 600}}, 1344);
        punktHinzu(s, 0, 0.25, 0.25, gruenDunkel);
        punktHinzu(s, 0, 0.75, 0.75, rotDunkel);
        // The bright point is also the one being recorded, so the checks at the end can tell
        // clearing hell from ending the recording.
        s.p.laufendSetzen(laufendeaufnahme{s.p.kennung(1), basis::linkeTaste::strg});
        s.v.hell = s.p.kennung(1);
        if (taste == u"hinunter")
            hinunter(s.v, s.f, 755);
        else if (taste == u"hinauf")
            hinauf(s.v, s.f, 755);
        else if (taste == u"sprung")
            sprung(s.v, s.f, 755);
        else
            ::mausrad(s.v, s.f, -120, radknopf::keiner, 755);
        QVERIFY(!s.v.hell);
        QVERIFY(s.p.laufend()); // the recording goes on
    }
};

QTEST_GUILESS_MAIN(test_scrollen)
#include "test_scrollen.moc"
