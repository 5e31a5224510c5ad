// The owned worker thread: jobs in order, the takt of a quiet owner (a journal's lock refreshed
// for other computers to see) also while jobs keep coming, and nothing after it has ended.
#include "basis/auftragsfaden.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace basis;

using namespace std::chrono_literals;

class test_auftragsfaden : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reihenfolge()
    {
        std::vector<int> erledigt;
        {
            auftragsfaden f;
            for (int i = 0; i < 100; ++i)
                f.auftrag([&erledigt, i] { erledigt.push_back(i); });
        } // what is queued is still done
        QCOMPARE(erledigt.size(), std::size_t(100));
        for (int i = 0; i < 100; ++i)
            QCOMPARE(erledigt[std::size_t(i)], i);
    }

    void takt_data()
    {
        QTest::addColumn<bool>("auftraege");
        QTest::newRow("ruhig") << false;
        QTest::newRow("beschaeftigt") << true; // a job every 5 ms, more often than the takt
    }
    void takt()
    {
        QFETCH(bool, auftraege);
        std::atomic<int> takte{0};
        auftragsfaden f;
        const auto beginn = std::chrono::steady_clock::now();
        f.imTakt(30ms, [&takte] { ++takte; });
        while (std::chrono::steady_clock::now() - beginn < 400ms) {
            if (auftraege)
                f.auftrag([] {});
            std::this_thread::sleep_for(5ms);
        }
        f.beenden();
        const int bisher = takte;
        QVERIFY2(bisher >= 3, qPrintable(QString::number(bisher)));
        QVERIFY(bisher <= 14); // never more often than its takt
        std::this_thread::sleep_for(100ms);
        QCOMPARE(takte.load(), bisher); // ended: no takt any more
    }
};

QTEST_GUILESS_MAIN(test_auftragsfaden)
#include "test_auftragsfaden.moc"
