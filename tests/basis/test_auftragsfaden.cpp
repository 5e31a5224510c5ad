// The owned worker thread: jobs in order, the takt of a quiet owner (a journal's lock refreshed
// for other computers to see) also while jobs keep coming, nothing after it has ended, and an
// end with a deadline that lets a stuck thread go.
#include "stderrmitschnitt.h"

#include "basis/auftragsfaden.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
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

    // Three threads end by one deadline, one of them held in a job for `haengt` (as a sound
    // server that stopped answering holds a call into the sound library). One that ends in time
    // is joined; one that does not is let go with one line on stderr, finishes its job and the
    // jobs queued behind it once released, and the end never waits longer than the deadline.
    void endeMitFrist_data()
    {
        QTest::addColumn<int>("haengt"); // ms
        QTest::addColumn<int>("gelassen");
        QTest::newRow("rechtzeitig") << 100 << 0;
        QTest::newRow("haengt") << -1 << 1;
    }
    void endeMitFrist()
    {
        QFETCH(int, haengt);
        QFETCH(int, gelassen);
        struct schranke
        {
            std::mutex m;
            std::condition_variable cv;
            bool offen = false;
            std::atomic<int> erledigt{0};
        };
        auto s = std::make_shared<schranke>();
        stderrMitschnitt mitschnitt;
        QElapsedTimer uhr;
        {
            std::vector<std::unique_ptr<auftragsfaden>> faeden;
            for (int i = 0; i < 3; ++i)
                faeden.push_back(std::make_unique<auftragsfaden>());
            faeden[0]->auftrag([s, haengt] {
                std::unique_lock l(s->m);
                if (haengt < 0)
                    s->cv.wait(l, [&] { return s->offen; });
                else
                    s->cv.wait_for(l, std::chrono::milliseconds(haengt), [&] { return s->offen; });
                ++s->erledigt;
            });
            faeden[0]->auftrag([s] { ++s->erledigt; }); // queued behind: still done
            for (int i = 1; i < 3; ++i)
                faeden[std::size_t(i)]->auftrag([s] { ++s->erledigt; });
            std::vector<auftragsfaden *> alle;
            for (auto &f : faeden)
                alle.push_back(f.get());
            uhr.start();
            QCOMPARE(auftragsfaden::beendenOderLassen(alle, auftragsfaden::uhr::now() + 500ms, QStringLiteral("Hängt.")), gelassen);
            QVERIFY2(uhr.elapsed() < 700, qPrintable(QString::number(uhr.elapsed())));
            if (gelassen == 0)
                QCOMPARE(s->erledigt.load(), 4);
        } // the owners go; a thread let go keeps what it shares
        const QByteArray zeilen = mitschnitt.ende();
        QCOMPARE(zeilen, gelassen ? QByteArray("Klangmal: Hängt.\n") : QByteArray());
        if (gelassen) {
            QCOMPARE(s->erledigt.load(), 2);
            {
                std::lock_guard l(s->m);
                s->offen = true;
            }
            s->cv.notify_all();
            QTRY_COMPARE(s->erledigt.load(), 4);
        }
    }

    // Waited for with a deadline that passes, the thread stays its owner's: waited for again, it
    // is joined once its job is done.
    void nochmalWarten()
    {
        std::promise<void> los;
        auftragsfaden f;
        f.auftrag([warten = los.get_future().share()] { warten.wait(); });
        QVERIFY(!f.beenden(auftragsfaden::uhr::now() + 50ms));
        los.set_value();
        QVERIFY(f.beenden(auftragsfaden::uhr::now() + 5s));
        QVERIFY(f.beenden(auftragsfaden::uhr::now()));
    }
};

QTEST_GUILESS_MAIN(test_auftragsfaden)
#include "test_auftragsfaden.moc"
