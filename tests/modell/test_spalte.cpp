// The start geometry from the screen size and the column layout: display heights and photo tops.
#include "modell/geometrie.h"
#include "modell/startgeometrie.h"
#include "spalte.h"

#include <QTest>

using namespace modell;

// Checks how pixel sizes turn into window geometry and column rows, with fractions cut off, not
// rounded. The display-height rows go to the function directly and also through
// spaltenansicht::von, so a view built from a list must agree with the height of a single photo.
// The tests of fotooben and fotoUnter build on these heights plus one empty row after each photo.
class test_spalte : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected numbers fit 0.7 of the screen for the size, 0.15 of its width for links and
    // 0.12 of its height for oben, each cut down: 1080 gives 756 and 129.6, so 129. At 1366 links
    // is 204.9, so 204, where centring the window would give (1366 - 956) / 2 = 205.
    void startgeometrieAusBildschirm_data()
    {
        QTest::addColumn<int>("bildschirmBreit");
        QTest::addColumn<int>("bildschirmHoch");
        QTest::addColumn<int>("breit");
        QTest::addColumn<int>("hoch");
        QTest::addColumn<int>("links");
        QTest::addColumn<int>("oben");
        QTest::newRow("1920x1080") << 1920 << 1080 << 1344 << 756 << 288 << 129;
        // 0.7 × 1440 is 1007.9999999999999 as a double: truncated, not rounded.
        QTest::newRow("1440x900") << 1440 << 900 << 1007 << 630 << 216 << 108;
        QTest::newRow("1366x768") << 1366 << 768 << 956 << 537 << 204 << 92;
    }
    void startgeometrieAusBildschirm()
    {
        QFETCH(int, bildschirmBreit);
        QFETCH(int, bildschirmHoch);
        const startgeometrie g = startgeometrie::ausBildschirm(bildschirmBreit, bildschirmHoch);
        QTEST(g.breit, "breit");
        QTEST(g.hoch, "hoch");
        QTEST(g.links, "links");
        QTEST(g.oben, "oben");
    }

    // The height is breite / width × height, cut down: 1344 / 800 × 600 = 1008, and 1000 / 600 ×
    // 800 = 1333.3 gives 1333. A very flat photo can come to 0 rows, as 1344 / 2000 = 0.67 does.
    void anzeigehoehe_data()
    {
        QTest::addColumn<QSize>("pixel");
        QTest::addColumn<int>("breite");
        QTest::addColumn<int>("anzeigehoch");
        QTest::newRow("quer 800x600") << QSize(800, 600) << 1344 << 1008;
        QTest::newRow("hoch 600x800") << QSize(600, 800) << 1344 << 1792;
        QTest::newRow("Quotient zuerst") << QSize(1024, 1001) << 1344 << 1313; // 1313.8125
        QTest::newRow("quer bei 1000") << QSize(800, 600) << 1000 << 750;
        QTest::newRow("hoch bei 1000") << QSize(600, 800) << 1000 << 1333;
        QTest::newRow("Panorama") << QSize(2000, 1) << 1344 << 0;
        QTest::newRow("Breite 0") << QSize(800, 600) << 0 << 0;
        // 2688000000 rows do not fit an int: held at the limit instead of wrapping round.
        QTest::newRow("1 x 2000000") << QSize(1, 2000000) << 1344 << (1 << 30);
    }

    // Which sizes the window and the page can lay out.
    void groessePruefen_data()
    {
        // A height of 100 times the width still passes, one row more does not; 100000 x 1 shows
        // that a wide photo has no such bound. 100000² is refused although its sides are equal, so
        // size counts besides shape.
        QTest::addColumn<QSize>("pixel");
        QTest::addColumn<bool>("brauchbar");
        QTest::newRow("24 MP") << QSize(6000, 4000) << true;
        QTest::newRow("100-mal so hoch") << QSize(100, 10000) << true;
        QTest::newRow("etwas höher") << QSize(100, 10001) << false;
        QTest::newRow("1 x 100000") << QSize(1, 100000) << false;
        QTest::newRow("Panorama 100000 x 1") << QSize(100000, 1) << true;
        QTest::newRow("30000²") << QSize(30000, 30000) << true;
        QTest::newRow("100000²") << QSize(100000, 100000) << false;
        QTest::newRow("keine Pixel") << QSize(0, 10) << false;
    }
    void groessePruefen()
    {
        QFETCH(QSize, pixel);
        QFETCH(bool, brauchbar);
        const basis::ergebnis<void> e = foto::groessePruefen(pixel);
        QCOMPARE(e.ok(), brauchbar);
        // A reason must be there exactly when the size is refused.
        QCOMPARE(e.satz().isEmpty(), brauchbar);
        // A damaged page's list holds the same reason as a clause.
        const std::optional<QString> mangel = foto::groessenmangel(pixel);
        QCOMPARE(mangel.has_value(), !brauchbar);
        if (mangel)
            QCOMPARE(*mangel + u'.', e.satz());
    }
    void anzeigehoehe()
    {
        QFETCH(QSize, pixel);
        QFETCH(int, breite);
        QTEST(foto::anzeigehoehe(pixel, breite), "anzeigehoch");
        fotoliste f;
        f.foto.resize(2);
        // The tested photo stands second, so the check of hoehen[1] also shows that heights keep
        // the order of the photos.
        f.foto[1].pixel = pixel;
        const spaltenansicht v = spaltenansicht::von(f, breite);
        QCOMPARE(v.breite, breite);
        QCOMPARE(v.hoehen.size(), size_t(2));
        QTEST(v.hoehen[1], "anzeigehoch");
    }

    void fotooben_data()
    {
        QTest::addColumn<long long>("shift");
        QTest::addColumn<int>("k");
        QTest::addColumn<long long>("oben");
        // Heights 1008, 1792 and 750: each photo is followed by one empty row.
        QTest::newRow("Foto 0") << 0LL << 0 << 0LL;
        QTest::newRow("Foto 1") << 0LL << 1 << 1009LL;
        // Photo 1's top, its height and the empty row after it: 1009 + 1792 + 1.
        QTest::newRow("Foto 2") << 0LL << 2 << 2802LL;
        QTest::newRow("Foto 1 hinuntergescrollt") << -678LL << 1 << 331LL;
        QTest::newRow("Foto 0 hinaufgescrollt") << 226LL << 0 << 226LL;
    }
    void fotooben()
    {
        QFETCH(long long, shift);
        QFETCH(int, k);
        const spaltenprobe s = spalte({{800, 600}, {600, 800}, {1344, 750}}, 1344, shift);
        QTEST(::fotooben(s.v, k), "oben");
    }

    // Row 1008 is the gap row below photo 0, counted with photo 0; row 1009 is photo 1's first.
    void lueckenzeile()
    {
        const spaltenprobe s = spalte({{800, 600}, {600, 800}}, 1344);
        QCOMPARE(fotoUnter(s.v, 1007), 0);
        QCOMPARE(fotoUnter(s.v, 1008), 0);
        // The gap row lies 1008 rows below the photo's top, and 1008 / 1008 = 1.0 is its lower
        // edge.
        QCOMPARE(a2lv(s.v, 1008), 1.0);
        QCOMPARE(fotoUnter(s.v, 1009), 1);
        QCOMPARE(a2lv(s.v, 1009), 0.0);
    }
};

QTEST_GUILESS_MAIN(test_spalte)
#include "test_spalte.moc"
