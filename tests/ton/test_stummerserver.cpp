// A sound server that accepts the connection and never answers: PortAudio's initialising then
// waits for minutes. The window's side of the audio system must not wait with it: each user of it
// gives up within a short deadline, with one line on stderr.

#include "audiotest.h"

#include "ton/abspieler.h"
#include "ton/aufnahmestelle.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <thread>

using namespace ton;

using namespace audiotest;
using namespace std::chrono_literals;

class test_stummerserver : public QObject
{
    Q_OBJECT

    int lauscher = -1; // listens, never accepts: the kernel completes the connection, nobody talks

private Q_SLOTS:
    void initTestCase()
    {
        lauscher = socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(lauscher >= 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QVERIFY(bind(lauscher, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0);
        QVERIFY(listen(lauscher, 64) == 0);
        socklen_t n = sizeof a;
        QVERIFY(getsockname(lauscher, reinterpret_cast<sockaddr *>(&a), &n) == 0);
        qputenv("PULSE_SERVER", "tcp:127.0.0.1:" + QByteArray::number(ntohs(a.sin_port)));
    }
    void cleanupTestCase()
    {
        if (lauscher >= 0)
            close(lauscher);
    }

    // Nothing waits for the server without a short deadline: the test recording and the player
    // return at once, a worker gives up as a point without a recording, and the window's workers
    // are joined within seconds. Only the initialising itself stays held up.
    void fensterWartetNicht()
    {
        stderrMitschnitt mitschnitt;
        QString wiedergabe; // the player's failure comes back to its caller
        QElapsedTimer uhr;
        uhr.start();
        {
            audiosystem audio;
            {
                aufnahmestelle stelle;
                stelle.probeaufnahme();
                std::atomic<bool> gemeldet{false};
                abspieler spieler([&](const QString &t) {
                    wiedergabe = t;
                    gemeldet = true;
                });
                spieler.abspielen(std::make_shared<const klang>(klang{sinus(440, 1.0)}));
                auto a = stelle.neu();
                a->schalter = true;
                a->start();
                a->schalter = false;
                // Everything the window calls came back within the probe's short wait and the
                // player's moment of patience, long before the server gives up.
                QVERIFY2(uhr.elapsed() < 10000, qPrintable(QString::number(uhr.elapsed())));
                QVERIFY(a->abwarten(std::chrono::seconds(10)));
                QVERIFY(QTest::qWaitFor([&] { return gemeldet.load(); }, 5000));
                QVERIFY(a->aufnahmeFehlgeschlagen());
                QVERIFY(!a->ton());
                QVERIFY(a->mp3().isEmpty());
            } // the window's end
            QVERIFY2(uhr.elapsed() < 15000, qPrintable(QString::number(uhr.elapsed())));
            QVERIFY(!audio.beenden(500ms));

            // Left alone the server holds the initialising up for one to four minutes; closing
            // the socket resets the waiting connections, and it gives up at once.
            close(lauscher);
            lauscher = -1;
            QVERIFY(audio.bereit());
            QVERIFY(audio.beenden(std::chrono::seconds(30)));
        }
        const QList<QByteArray> zeilen = mitschnitt.ende().trimmed().split('\n');
        QCOMPARE(zeilen.size(), 2);
        QCOMPARE(zeilen.count("Klangmal: Die Probeaufnahme schlug fehl: Das Audiosystem antwortet nicht."), 1);
        QCOMPARE(zeilen.count("Klangmal: Keine Aufnahme: Das Audiosystem antwortet nicht."), 1);
        QCOMPARE(wiedergabe, QStringLiteral("Keine Wiedergabe: das Audiosystem antwortet nicht."));
    }
};

QTEST_GUILESS_MAIN(test_stummerserver)
#include "test_stummerserver.moc"
