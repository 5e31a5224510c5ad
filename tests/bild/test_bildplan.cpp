#include "bild/bildplan.h"

#include <QTest>

using namespace bild;

// The store's planner alone: four photos of 1000 × 750 shown 400 × 300 in a window 600 rows
// high, photos 0 and 1 in view, 2 and 3 just below it.
class test_bildplan : public QObject
{
    Q_OBJECT

    bildansicht ansicht{.breite = 400, .hoehen = {300, 300, 300, 300}, .shift = 0, .fensterhoehe = 600, .dpr = 1};
    std::vector<long long> oben{0, 301, 602, 903};
    static constexpr qint64 kopie = 400 * 300 * 4; // the bytes of one sharp copy

    static planfoto foto(bool vorschau, bool scharf)
    {
        planfoto f;
        f.pixel = QSize(1000, 750);
        f.summeBekannt = true;
        f.vorschauDa = vorschau;
        if (scharf) {
            f.scharfGroesse = QSize(400, 300);
            f.scharfHoehe = 300;
            f.scharfBytes = kopie;
        }
        return f;
    }

    // The jobs as "k:s" (a sharp copy, maybe with the preview) and "k:v" (the preview alone).
    static QStringList auftraege(const bildplan &p)
    {
        QStringList l;
        for (const planauftrag &j : p.auftraege)
            l << QStringLiteral("%1:%2").arg(j.k).arg(j.groesse.isEmpty() ? QStringLiteral("v") : QStringLiteral("s"));
        return l;
    }

private Q_SLOTS:
    // What comes first: the photos in view before the previews below, no sharp copy out of view
    // before its preview, and while the keys scroll, previews only.
    void reihenfolge_data()
    {
        QTest::addColumn<bool>("vorschauen");
        QTest::addColumn<bool>("eilig");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("nichts da") << false << false << QStringList{"0:s", "1:s", "2:v", "3:v"};
        QTest::newRow("nichts da, eilig") << false << true << QStringList{"0:v", "1:v", "2:v", "3:v"};
        QTest::newRow("Vorschauen da") << true << false << QStringList{"0:s", "1:s", "2:s", "3:s"};
        QTest::newRow("Vorschauen da, eilig") << true << true << QStringList{};
    }
    void reihenfolge()
    {
        QFETCH(bool, vorschauen);
        QFETCH(bool, eilig);
        const std::vector<planfoto> fotos(4, foto(vorschauen, false));
        const bildplan p = planen({ansicht, oben, 1}, fotos, qint64(1) << 30, eilig);
        QTEST(auftraege(p), "erwartet");
        QVERIFY(p.anhalten.empty());
        QVERIFY(p.verwerfen.empty());
        for (const planauftrag &j : p.auftraege)
            QCOMPARE(j.vorschau.isEmpty(), vorschauen);
    }

    // Sharp copies within the budget: those in view always, then the nearest. A copy at a size
    // the view no longer has stays in the margin until its new one comes.
    void budget_data()
    {
        QTest::addColumn<int>("kopien");
        QTest::addColumn<std::vector<int>>("verworfen");
        QTest::newRow("vier") << 4 << std::vector<int>{};
        QTest::newRow("drei") << 3 << std::vector<int>{3};
        QTest::newRow("zwei") << 2 << std::vector<int>{2, 3};
        QTest::newRow("keine") << 0 << std::vector<int>{2, 3};
    }
    void budget()
    {
        QFETCH(int, kopien);
        std::vector<planfoto> fotos(4, foto(true, true));
        const bildplan p = planen({ansicht, oben, 1}, fotos, kopien * kopie, false);
        QTEST(p.verwerfen, "verworfen");
        QVERIFY(p.auftraege.empty());

        fotos[3].scharfGroesse = QSize(800, 600); // made before the window shrank
        const bildplan q = planen({ansicht, oben, 1}, fotos, qint64(1) << 30, false);
        QVERIFY(q.verwerfen.empty());
        QCOMPARE(auftraege(q), QStringList{"3:s"});
    }

    // A job in flight goes on while what it makes is wanted: a sharp copy at the view's size or a
    // missing preview; one for a size that is gone is stopped.
    void laufende()
    {
        std::vector<planfoto> fotos(4, foto(true, true));
        for (planfoto &f : fotos) {
            f.laeuft = true;
            f.laeuftGroesse = QSize(400, 300);
        }
        fotos[0].laeuftGroesse = QSize(800, 600);
        fotos[1].laeuftGroesse = QSize(800, 600);
        fotos[1].vorschauDa = false;
        fotos[1].laeuftVorschau = true;
        const bildplan p = planen({ansicht, oben, 1}, fotos, qint64(1) << 30, false);
        QCOMPARE(p.anhalten, std::vector<int>{0});
        QVERIFY(p.auftraege.empty());
    }
};

QTEST_APPLESS_MAIN(test_bildplan)
#include "test_bildplan.moc"
