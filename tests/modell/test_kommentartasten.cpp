// The comment keys on the model: where a press places a point, how a release settles it, and
// what w and e do. No recording worker is wired in; the worker column then holds empty entries.
#include "modell/geometrie.h"
#include "modell/kommentartasten.h"
#include "modell/scrollen.h"
#include "spalte.h"

#include <QTest>

using namespace modell;

namespace {

// Photo 0 shown 1344 × 1008, photo 1 1344 × 1792 (top 1009), radius 17.
spaltenprobe zweiFotos()
{
    return spalte({{800, 600}, {600, 800}}, 1344);
}

// A press as the window makes it: a point placed is drawn bright until the next redraw.
bool strgDruecken(spaltenprobe &s, long long x, long long y)
{
    const bool neu = druecken_strg(s, s.v, x, y);
    if (neu)
        s.v.hell = s.p.laufend()->kennung;
    return neu;
}

bool shiftDruecken(spaltenprobe &s, long long x, long long y)
{
    const bool neu = druecken_shift(s, s.v, x, y);
    if (neu)
        s.v.hell = s.p.laufend()->kennung;
    return neu;
}

} // namespace

class test_kommentartasten : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The tests of a press: no recording in progress, a free spot, x within the photos' columns,
    // a row that belongs to a photo. Each row breaks at most one of them.
    void druecken_data()
    {
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<bool>("strg");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("fotonummer"); // -1: nothing is placed
        QTest::addColumn<double>("vertikal");
        // "punkt": a settled point at (672, 504); "aufnahme": a recording at (200, 1500);
        // "hinaufgescrollt": the column moved 226 rows down.
        QTest::newRow("frei, Strg") << "" << true << 672 << 504 << 0 << 0.5;
        QTest::newRow("frei, Shift") << "" << false << 672 << 504 << 0 << 0.5;
        QTest::newRow("Aufnahme läuft") << "aufnahme" << true << 672 << 504 << -1 << 0.0;
        QTest::newRow("auf einem Punkt") << "punkt" << true << 680 << 504 << -1 << 0.0;
        QTest::newRow("41 vom Punkt") << "punkt" << true << 713 << 504 << -1 << 0.0;
        QTest::newRow("42 vom Punkt") << "punkt" << false << 714 << 504 << 0 << 0.5;
        QTest::newRow("x gleich Anzeigebreite") << "" << true << 1344 << 504 << -1 << 0.0;
        QTest::newRow("letzte Spalte") << "" << true << 1343 << 504 << 0 << 0.5;
        QTest::newRow("erste Spalte") << "" << true << 0 << 504 << 0 << 0.5;
        QTest::newRow("links vom Fenster") << "" << true << -20 << 504 << -1 << 0.0;
        QTest::newRow("Lückenzeile") << "" << true << 672 << 1008 << 0 << 1.0;
        QTest::newRow("erste Zeile Foto 1") << "" << false << 672 << 1009 << 1 << 0.0;
        QTest::newRow("unter der letzten Lückenzeile") << "" << true << 672 << 2802 << -1 << 0.0;
        QTest::newRow("über Foto 0, hinaufgescrollt") << "hinaufgescrollt" << true << 672 << 100 << -1 << 0.0;
        QTest::newRow("Foto 0, hinaufgescrollt") << "hinaufgescrollt" << true << 672 << 730 << 0 << 0.5;
    }
    void druecken()
    {
        QFETCH(QString, vorher);
        QFETCH(bool, strg);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, fotonummer);
        spaltenprobe s = zweiFotos();
        if (vorher == u"punkt")
            punktHinzu(s, 0, 0.5, 0.5);
        if (vorher == u"aufnahme") {
            shiftDruecken(s, 200, 1500);
            QVERIFY(s.p.laufend());
        }
        if (vorher == u"hinaufgescrollt")
            s.v.shift = 226;
        const int n = s.p.anzahl();

        strg ? strgDruecken(s, x, y) : shiftDruecken(s, x, y);

        if (fotonummer == -1) {
            QCOMPARE(s.p.anzahl(), n);
            QCOMPARE(s.p.laufend().has_value(), vorher == u"aufnahme");
            return;
        }
        QCOMPARE(s.p.anzahl(), n + 1);
        QCOMPARE(s.p.fotonummer(s.p.anzahl() - 1), fotonummer);
        QCOMPARE(s.p.horizontal(s.p.anzahl() - 1), x / 1344.0);
        QTEST(s.p.vertikal(s.p.anzahl() - 1), "vertikal");
        QCOMPARE(s.p.farbe(s.p.anzahl() - 1), strg ? rotDunkel : gruenDunkel);
        QCOMPARE(fuellung(s.p, s.v, s.p.anzahl() - 1), strg ? rotHell : gruenHell);
        QVERIFY(s.p.laufend());
        QCOMPARE(l2ay(s.v, s.p, n), y); // these rows convert back without loss
    }

    void loslassenSetztGesetzteFarbe_data()
    {
        QTest::addColumn<bool>("strg");
        QTest::newRow("Strg") << true;
        QTest::newRow("Shift") << false;
    }
    void loslassenSetztGesetzteFarbe()
    {
        QFETCH(bool, strg);
        spaltenprobe s = zweiFotos();
        strg ? strgDruecken(s, 300, 300) : shiftDruecken(s, 300, 300);
        strg ? loslassen_strg(s) : loslassen_shift(s);
        QVERIFY(!s.p.laufend());
        QCOMPARE(fuellung(s.p, s.v, 0), s.p.farbe(0));
        // A second release without a recording changes nothing, nor does the other key's.
        loslassen_strg(s);
        loslassen_shift(s);
        QCOMPARE(fuellung(s.p, s.v, 0), s.p.farbe(0));
    }

    // Repeated presses while a key is held start nothing.
    void wiederholteDrueckeWaehrendAufnahme()
    {
        spaltenprobe s = zweiFotos();
        strgDruecken(s, 100, 100);
        strgDruecken(s, 100, 100);
        strgDruecken(s, 900, 700);
        shiftDruecken(s, 500, 2000);
        QCOMPARE(s.p.anzahl(), 1);
        QCOMPARE(fuellung(s.p, s.v, 0), rotHell);
        loslassen_strg(s);
        strgDruecken(s, 900, 700); // idle again: the next press places its point
        QCOMPARE(s.p.anzahl(), 2);
    }

    // One key held, the other tapped meanwhile: the tap neither ends the recording nor changes
    // its colour; only the release of the key that started it does, in that key's colour, which
    // is also the colour the page shows.
    void andereTasteWaehrendAufnahme_data()
    {
        QTest::addColumn<bool>("strg"); // the key that starts the recording
        QTest::newRow("Strg gehalten, Shift getippt") << true;
        QTest::newRow("Shift gehalten, Strg getippt") << false;
    }
    void andereTasteWaehrendAufnahme()
    {
        QFETCH(bool, strg);
        spaltenprobe s = zweiFotos();
        strg ? strgDruecken(s, 300, 300) : shiftDruecken(s, 300, 300);
        const QString hell = fuellung(s.p, s.v, s.p.anzahl() - 1);
        strg ? shiftDruecken(s, 900, 700) : strgDruecken(s, 900, 700);
        strg ? loslassen_shift(s) : loslassen_strg(s);
        QCOMPARE(s.p.anzahl(), 1);
        QVERIFY(s.p.laufend());
        QCOMPARE(fuellung(s.p, s.v, s.p.anzahl() - 1), hell);
        strg ? loslassen_strg(s) : loslassen_shift(s);
        QVERIFY(!s.p.laufend());
        QCOMPARE(fuellung(s.p, s.v, s.p.anzahl() - 1), s.p.farbe(s.p.anzahl() - 1));
        QCOMPARE(s.p.farbe(s.p.anzahl() - 1), strg ? rotDunkel : gruenDunkel);
    }

    // A scroll during a recording shows the point settled and moved with the column; the release
    // afterwards ends the recording as usual.
    void scrollenWaehrendAufnahme()
    {
        spaltenprobe s = zweiFotos();
        shiftDruecken(s, 300, 800);
        QCOMPARE(fuellung(s.p, s.v, 0), gruenHell);
        hinunter(s.v, s.f, 755);
        QCOMPARE(s.v.shift, -226LL);
        QCOMPARE(fuellung(s.p, s.v, 0), gruenDunkel);
        QCOMPARE(l2ay(s.v, s.p, 0), 800 - 226LL);
        QVERIFY(s.p.laufend());
        strgDruecken(s, 900, 100);
        QCOMPARE(s.p.anzahl(), 1);
        loslassen_shift(s);
        QVERIFY(!s.p.laufend());
        QCOMPARE(fuellung(s.p, s.v, 0), gruenDunkel);
        strgDruecken(s, 900, 100);
        QCOMPARE(s.p.anzahl(), 2);
    }

    // e on the point being recorded ends its recording and removes it.
    void entfernenWaehrendAufnahme()
    {
        spaltenprobe s = zweiFotos();
        strgDruecken(s, 300, 300);
        entfernen(s, s.v, 305, 300);
        QCOMPARE(s.p.anzahl(), 0);
        QVERIFY(!s.p.laufend());
        loslassen_strg(s); // the key's release finds nothing to end
        QCOMPARE(s.p.anzahl(), 0);
        strgDruecken(s, 300, 300);
        QCOMPARE(s.p.anzahl(), 1);
        QVERIFY(s.p.laufend());
    }

    // e on an earlier point during a recording: the recording stays the last point's.
    void frueherenPunktWaehrendAufnahmeEntfernen()
    {
        spaltenprobe s = zweiFotos();
        strgDruecken(s, 300, 300);
        loslassen_strg(s);
        shiftDruecken(s, 900, 1500);
        entfernen(s, s.v, 300, 300);
        QCOMPARE(s.p.anzahl(), 1);
        QVERIFY(s.p.laufend());
        QCOMPARE(s.p.fotonummer(0), 1);
        QCOMPARE(fuellung(s.p, s.v, 0), gruenHell);
        loslassen_shift(s);
        QVERIFY(!s.p.laufend());
        QCOMPARE(fuellung(s.p, s.v, 0), gruenDunkel);
    }

    // Focus lost while a key is held: the recording ends, the circle keeps its own colour.
    void aufnahmeBeendenBeiFokusverlust_data()
    {
        QTest::addColumn<bool>("strg");
        QTest::newRow("Strg") << true;
        QTest::newRow("Shift") << false;
    }
    void aufnahmeBeendenBeiFokusverlust()
    {
        QFETCH(bool, strg);
        spaltenprobe s = zweiFotos();
        strg ? strgDruecken(s, 300, 300) : shiftDruecken(s, 300, 300);
        aufnahmeBeenden(s);
        QVERIFY(!s.p.laufend());
        QCOMPARE(fuellung(s.p, s.v, 0), s.p.farbe(0));
        aufnahmeBeenden(s); // nothing in progress: nothing happens
        QCOMPARE(s.p.anzahl(), 1);
        QVERIFY(!s.p.laufend());
    }

    // w and e act only on a point within the radius; the first such point is the one.
    void wiedergabeUndEntfernen_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("entfernt"); // -1: none
        QTest::newRow("auf Punkt 1") << 900 << 1500 << 1;
        QTest::newRow("Rand von Punkt 0") << 300 << 317 << 0;
        QTest::newRow("knapp daneben") << 300 << 318 << -1;
        QTest::newRow("frei") << 600 << 600 << -1;
    }
    void wiedergabeUndEntfernen()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, entfernt);
        spaltenprobe s = zweiFotos();
        int gespielt = 0;
        s.abspielen = [&](const std::shared_ptr<aufnahmegriff> &) { ++gespielt; };
        for (const QPoint p : {QPoint(300, 300), QPoint(900, 1500)}) {
            strgDruecken(s, p.x(), p.y());
            loslassen_strg(s);
        }
        const std::vector<int> fotos{s.p.fotonummer(0), s.p.fotonummer(1)};
        wiedergabe(s, s.v, x, y);
        QCOMPARE(gespielt, 0); // no worker, no sound: nothing to play
        entfernen(s, s.v, x, y);
        QCOMPARE(s.p.anzahl(), entfernt == -1 ? 2 : 1);
        if (entfernt != -1)
            QCOMPARE(s.p.fotonummer(0), fotos[size_t(1 - entfernt)]);
    }

    void ohnePunkteTunWUndENichts()
    {
        spaltenprobe s = zweiFotos();
        int gespielt = 0;
        s.abspielen = [&](const std::shared_ptr<aufnahmegriff> &) { ++gespielt; };
        wiedergabe(s, s.v, 300, 300);
        entfernen(s, s.v, 300, 300);
        QCOMPARE(gespielt, 0);
        QCOMPARE(s.p.anzahl(), 0);
    }

    // Narrower than 77 pixels the radius is 0: no key places a point, and w and e act only on a
    // point's exact centre instead of falling back to the last point.
    void radiusNull()
    {
        spaltenprobe s = zweiFotos();
        strgDruecken(s, 336, 252);
        loslassen_strg(s);
        shiftDruecken(s, 1008, 756);
        loslassen_shift(s);
        erneuern(s.v, s.f, 76);
        QCOMPARE(punktradius(s.v), 0);
        QCOMPARE(s.v.shift, 0LL);

        strgDruecken(s, 60, 40);
        shiftDruecken(s, 5, 5);
        QCOMPARE(s.p.anzahl(), 2);
        QVERIFY(!s.p.laufend());
        loslassen_strg(s);
        QCOMPARE(fuellung(s.p, s.v, 1), gruenDunkel);

        entfernen(s, s.v, 30, 30);
        entfernen(s, s.v, 0, 0);
        QCOMPARE(s.p.anzahl(), 2);
        const long long x = l2ax(s.v, s.p, 1), y = l2ay(s.v, s.p, 1);
        entfernen(s, s.v, x, y);
        QCOMPARE(s.p.anzahl(), 1);
        QCOMPARE(s.p.farbe(0), rotDunkel);
    }
};

QTEST_GUILESS_MAIN(test_kommentartasten)
#include "test_kommentartasten.moc"
