// Conversions between canvas and photo-relative positions, the point radius and the hit test.
#include "modell/geometrie.h"
#include "spalte.h"

#include <QTest>

#include <cmath>

using namespace modell;

namespace {

// Photo 0 shown 1344 × 1008, photo 1 1344 × 1792: tops 0 and 1009, radius 17.
spaltenprobe zweiFotos(long long shift = 0)
{
    // Both photos are scaled to width 1344: 1344 · 600 / 800 = 1008 rows and 1344 · 800 / 600 =
    // 1792 rows. One gap row follows each, so photo 1 starts at 1009 and its own gap row is 2801.
    // The expected rows in the tests below rest on these numbers.
    return spalte({{800, 600}, {600, 800}}, 1344, shift);
}

} // namespace

// The slots share no state: each builds its own column, so they can run singly and in any order. A
// slot with a _data partner runs once per row of that table.
class test_geometrie : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void radius_data()
    {
        QTest::addColumn<int>("breite");
        QTest::addColumn<int>("r");
        // The rows fit 0.013 of the width, truncated: 1344 gives 17.47 and so 17, and 77 gives
        // 1.001, which makes it the narrowest width with a radius above 0.
        QTest::newRow("1344") << 1344 << 17;
        QTest::newRow("1000") << 1000 << 13;
        QTest::newRow("77") << 77 << 1;
        QTest::newRow("76") << 76 << 0; // 0.988
    }
    void radius()
    {
        QFETCH(int, breite);
        QTEST(punktradius(spalte({{800, 600}}, breite).v), "r");
    }

    void fotoUnterUndA2lv_data()
    {
        QTest::addColumn<long long>("shift");
        QTest::addColumn<long long>("y");
        QTest::addColumn<int>("k");
        QTest::addColumn<double>("vertikal");
        QTest::newRow("erste Zeile") << 0LL << 0LL << 0 << 0.0;
        QTest::newRow("Mitte Foto 0") << 0LL << 504LL << 0 << 0.5;
        QTest::newRow("Lückenzeile Foto 0") << 0LL << 1008LL << 0 << 1.0;
        QTest::newRow("erste Zeile Foto 1") << 0LL << 1009LL << 1 << 0.0;
        QTest::newRow("Mitte Foto 1") << 0LL << 1905LL << 1 << 0.5;
        QTest::newRow("letzte Lückenzeile") << 0LL << 2801LL << 1 << 1.0;
        QTest::newRow("unter der letzten Lückenzeile") << 0LL << 2802LL << -1 << 0.0;
        QTest::newRow("über Foto 0") << 0LL << -1LL << -1 << 0.0;
        // A positive shift moves the column down: with 226 the canvas rows 0 to 225 lie above
        // photo 0 and belong to no photo.
        QTest::newRow("hinaufgescrollt, Band oben") << 226LL << 225LL << -1 << 0.0;
        QTest::newRow("hinaufgescrollt, Foto 0") << 226LL << 226LL << 0 << 0.0;
        // The row within the column is y minus shift: 0 + 678 = 678 of 1008. Photo 1's top moves
        // up to 1009 - 678 = 331, the row tested next.
        QTest::newRow("hinuntergescrollt") << -678LL << 0LL << 0 << 678.0 / 1008;
        QTest::newRow("hinuntergescrollt, Foto 1") << -678LL << 331LL << 1 << 0.0;
    }
    void fotoUnterUndA2lv()
    {
        QFETCH(long long, shift);
        QFETCH(long long, y);
        QFETCH(int, k);
        const spaltenprobe s = zweiFotos(shift);
        QCOMPARE(fotoUnter(s.v, y), k);
        // Without a photo there is no height to relate y to, so the vertikal of the -1 rows is
        // only a filler and is not compared.
        if (k != -1)
            QTEST(a2lv(s.v, y), "vertikal");
    }

    void a2lh()
    {
        const spaltenprobe s = zweiFotos();
        // The leading :: is needed because the slot of the same name hides the function inside the
        // class.
        QCOMPARE(::a2lh(s.v, 672), 0.5);
        QCOMPARE(::a2lh(s.v, 0), 0.0);
        QCOMPARE(::a2lh(s.v, -336), -0.25); // left of the window: nothing stops it
    }

    // The whole sum is truncated toward zero: a point on a photo above the window rounds up.
    void l2ay_data()
    {
        QTest::addColumn<long long>("shift");
        QTest::addColumn<long long>("y");
        // Photo 0 shown 1313 high: vertikal 0.5 lies 656.5 rows below its top.
        QTest::newRow("sichtbar") << 0LL << 656LL;
        // 656.5 - 756 = -99.5. Rounding down would give -100, and truncating the photo offset
        // before adding the shift would give 656 - 756 = -100 too, so this row tells both apart
        // from truncating the sum.
        QTest::newRow("-99.5 wird -99") << -756LL << -99LL;
        QTest::newRow("-100.5 wird -100") << -757LL << -100LL;
    }
    void l2ay()
    {
        QFETCH(long long, shift);
        spaltenprobe s = spalte({{1024, 1001}}, 1344, shift);
        // 1344 · 1001 / 1024 is 1313.8, truncated to 1313. The odd height is what makes vertikal
        // 0.5 fall on a half row.
        QCOMPARE(s.v.hoehen[0], 1313);
        punktHinzu(s, 0, 0.25, 0.5);
        QTEST(::l2ay(s.v, s.p, 0), "y");
        QCOMPARE(l2ax(s.v, s.p, 0), 336LL);
    }

    void abstand_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<treffer>("klasse");
        // Distances are compared as squares, without a root: up to 17² = 289 is on the point, up
        // to 6 · 289 = 1734 is near it, beyond that is free.
        QTest::newRow("Mitte") << 0 << 0 << treffer::aufPunkt;
        QTest::newRow("17 rechts") << 17 << 0 << treffer::aufPunkt;
        QTest::newRow("17 oben") << 0 << -17 << treffer::aufPunkt;
        QTest::newRow("schräg 12,12") << 12 << 12 << treffer::aufPunkt; // 288 ≤ 289
        QTest::newRow("schräg 12,13") << 12 << 13 << treffer::nahePunkt; // 313
        QTest::newRow("18 links") << -18 << 0 << treffer::nahePunkt;
        QTest::newRow("41 rechts") << 41 << 0 << treffer::nahePunkt;  // 1681 ≤ 1734
        QTest::newRow("41 unten") << 0 << 41 << treffer::nahePunkt;
        QTest::newRow("42 rechts") << 42 << 0 << treffer::frei;  // 1764
        QTest::newRow("schräg 29,29") << 29 << 29 << treffer::nahePunkt; // 1682
        QTest::newRow("schräg 30,30") << 30 << 30 << treffer::frei; // 1800
    }
    void abstand()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        spaltenprobe s = zweiFotos();
        punktHinzu(s, 1, 0.25, 0.25); // (336, 1457): far from the point under test
        // The point under test gets number 1, so a hit reported below cannot be confused with a
        // plain 0.
        punktHinzu(s, 0, 0.5, 0.5);   // (672, 504)
        QCOMPARE(l2ax(s.v, s.p, 1), 672LL);
        QCOMPARE(::l2ay(s.v, s.p, 1), 504LL);
        const int r = punktradius(s.v);
        QCOMPARE(r, 17);
        QTEST(::abstand(s.v, s.p, 672 + dx, 504 + dy, r), "klasse");
        // Only the inner circle selects a point: at 12,13 the class is nahePunkt, yet punktUnter
        // gives -1.
        QCOMPARE(punktUnter(s.v, s.p, 672 + dx, 504 + dy, r), dx * dx + dy * dy <= r * r ? 1 : -1);
    }

    void ohnePunkteFrei()
    {
        const spaltenprobe s = zweiFotos();
        // The positions include some outside the photos and the window: with no points and a
        // radius above 0, the place makes no difference.
        for (const long long y : {-5000LL, 0LL, 504LL, 1008LL, 2801LL, 9000LL})
            for (const long long x : {-100LL, 0LL, 672LL, 1343LL, 5000LL})
                QCOMPARE(::abstand(s.v, s.p, x, y, 17), treffer::frei);
    }

    // A point's canvas y depends only on its photo and its vertikal, not on its number.
    void entfernenVerschiebtSpaeterenNicht()
    {
        spaltenprobe s = zweiFotos(-300);
        punktHinzu(s, 0, 0.5, 0.5);
        punktHinzu(s, 1, 0.75, 0.25);
        // Taken before the removal, while the point still has number 1; afterwards the same values
        // must come back under number 0.
        const long long x = l2ax(s.v, s.p, 1), y = ::l2ay(s.v, s.p, 1);
        QCOMPARE(x, 1008LL);
        QCOMPARE(y, -300 + 1009 + 448LL);
        s.p.loeschen(0);
        QCOMPARE(s.p.anzahl(), 1);
        QCOMPARE(s.p.fotonummer(0), 1);
        QCOMPARE(l2ax(s.v, s.p, 0), x);
        QCOMPARE(::l2ay(s.v, s.p, 0), y);
        QCOMPARE(punktUnter(s.v, s.p, x, y, 17), 0);
    }

    // Below 77 pixels the radius is 0: every position counts as on a point, and only a point's
    // exact centre selects it.
    void radiusNull()
    {
        spaltenprobe s = spalte({{800, 600}}, 76);
        QCOMPARE(punktradius(s.v), 0);
        // Asked while the list is still empty, to show that radius 0 alone decides: the same empty
        // list with radius 17 gives frei.
        QCOMPARE(::abstand(s.v, s.p, 10, 10, 0), treffer::aufPunkt);
        punktHinzu(s, 0, 0.5, 0.5);
        // The photo is 76 · 600 / 800 = 57 rows high, so the centre is 38 and 28.5, truncated to
        // 28. One column further the squared distance is 1, already more than 0.
        QCOMPARE(punktUnter(s.v, s.p, 38, 28, 0), 0);
        QCOMPARE(punktUnter(s.v, s.p, 39, 28, 0), -1);
        QCOMPARE(punktUnter(s.v, s.p, 0, 0, 0), -1);
    }

    // A panorama shown 0 rows high keeps only its gap row, which is vertikal 1.0, never 0 ÷ 0.
    void fotoOhneZeilen()
    {
        // 1344 · 1 / 2000 is 0.672, truncated to 0 rows. Row 0 is then photo 0's gap row and photo
        // 1 starts at row 1.
        spaltenprobe s = spalte({{2000, 1}, {800, 600}}, 1344);
        QCOMPARE(s.v.hoehen[0], 0);
        QCOMPARE(fotoUnter(s.v, 0), 0);
        QCOMPARE(a2lv(s.v, 0), 1.0);
        QCOMPARE(fotoUnter(s.v, 1), 1);
        QCOMPARE(a2lv(s.v, 1), 0.0);
        // Stores the converted value itself, so the way back is tested as well: 1.0 of 0 rows is
        // row 0.
        punktHinzu(s, 0, 0.5, a2lv(s.v, 0));
        QCOMPARE(::l2ay(s.v, s.p, 0), 0LL);
        QVERIFY(!std::isnan(s.p.vertikal(0)));
    }
};

QTEST_GUILESS_MAIN(test_geometrie)
#include "test_geometrie.moc"
