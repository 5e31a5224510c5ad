// Playback on the default output (the PulseAudio null sink), heard through a worker capturing
// the sink's monitor.

#include "audiotest.h"
#include "tonserver.h"

#include "ton/abspieler.h"
#include "ton/aufnahmestelle.h"

#include <QElapsedTimer>

#include <mutex>
#include <thread>

using namespace ton;

using namespace audiotest;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<const klang> tonVon(double hz, double sekunden)
{
    return std::make_shared<const klang>(klang{sinus(hz, sekunden, 0.4)});
}

// Starts a capture and gives it 150 ms to get going, so the beginning of the sound played next is
// not missed. The switch goes on before the start, because a worker that finds it off captures
// nothing.
std::shared_ptr<aufnahme> mithoeren(aufnahmestelle &stelle)
{
    auto a = stelle.neu();
    a->schalter = true;
    a->start();
    std::this_thread::sleep_for(150ms);
    return a;
}

std::vector<qint16> gehoert(const std::shared_ptr<aufnahme> &a)
{
    std::this_thread::sleep_for(300ms);
    a->schalter = false;
    if (!warteFertig(a) || !a->ton())
        return {};
    return a->ton()->samples;
}

// What a player reported, from whichever thread it told it.
struct meldungen
{
    std::mutex m;
    QStringList texte;
    std::function<void(const QString &)> hoeren()
    {
        return [this](const QString &t) {
            std::lock_guard l(m);
            texte << t;
        };
    }
    QStringList lesen()
    {
        std::lock_guard l(m);
        return texte;
    }
};

} // namespace

class test_abspieler : public QObject
{
    Q_OBJECT

    audiosystem audio;
    aufnahmestelle stelle;

private Q_SLOTS:

    // The call returns while the sound plays, and the sink receives the very samples.
    void abspielen()
    {
        AUDIO_NOETIG();
        meldungen gemeldet;
        abspieler spieler(gemeldet.hoeren());
        const auto ohr = mithoeren(stelle);
        const auto ton = tonVon(440, 1.0);
        spieler.abspielen(ton);
        QVERIFY(spieler.spielt());
        QVERIFY(QTest::qWaitFor([&] { return !spieler.spielt(); }, 5000));
        const std::vector<qint16> s = gehoert(ohr);
        QVERIFY(std::abs(frequenz(s) - 440.0) < 2.0);
        const double gleich = aehnlichkeit(s, ton->samples);
        QVERIFY2(gleich > 0.98, qPrintable(QString::number(gleich)));
        QCOMPARE(gemeldet.lesen(), QStringList());
    }

    // Starting a sound stops the one still playing: a long 440 Hz tone gives way to a short
    // 880 Hz one, after which the sink is silent.
    void neuerStopptAlten()
    {
        AUDIO_NOETIG();
        abspieler spieler;
        const auto ohr = mithoeren(stelle);
        spieler.abspielen(tonVon(440, 4.0));
        std::this_thread::sleep_for(500ms);
        spieler.abspielen(tonVon(880, 0.5));
        QVERIFY(QTest::qWaitFor([&] { return !spieler.spielt(); }, 3000));
        std::this_thread::sleep_for(500ms);
        const std::vector<qint16> s = gehoert(ohr);

        const int laut = spitze(s) / 10;
        size_t ende = s.size();
        while (ende > 0 && std::abs(int(s[ende - 1])) < laut)
            --ende;
        const double stille = double(s.size() - ende) / abtastrate;
        QVERIFY2(stille > 0.5, qPrintable(QString::number(stille)));
        const size_t schluss = std::min(ende, size_t(0.3 * abtastrate));
        const double hz = frequenz(std::vector<qint16>(s.begin() + std::ptrdiff_t(ende - schluss), s.begin() + std::ptrdiff_t(ende)));
        QVERIFY2(std::abs(hz - 880.0) < 3.0, qPrintable(QString::number(hz)));
    }

    void anhaltenUndNichts()
    {
        AUDIO_NOETIG();
        abspieler spieler;
        spieler.abspielen(tonVon(440, 3.0));
        QVERIFY(spieler.spielt());
        spieler.anhalten();
        QVERIFY(!spieler.spielt());
        spieler.abspielen(nullptr);
        QVERIFY(!spieler.spielt());
        spieler.abspielen(std::make_shared<const klang>());
        QVERIFY(!spieler.spielt());
    }

    // The sound server stops answering while a sound plays (SIGSTOP): the next sound's call, and
    // every one after, returns at once, the stuck stream is told and left to the player's thread,
    // and the player goes within its moment of patience. Once the server runs on, a new player plays.
    void tonserverHaengt()
    {
        AUDIO_NOETIG();
        tonserverAngehalten server;
        DIENST_NOETIG(tonserverAngehalten::prozess() > 0, QStringLiteral("Keine pid-Datei in PULSE_RUNTIME_PATH"));
        meldungen gemeldet;
        QElapsedTimer uhr;
        {
            abspieler spieler(gemeldet.hoeren());
            spieler.abspielen(tonVon(440, 4.0));
            std::this_thread::sleep_for(300ms);
            QVERIFY(server.anhalten());
            uhr.start();
            spieler.abspielen(tonVon(880, 1.0)); // the old stream's abort hangs on the thread
            QVERIFY(uhr.elapsed() < 50);
            std::this_thread::sleep_for(abspieler::geduld + 200ms);
            uhr.restart();
            for (int i = 0; i < 5; ++i)
                spieler.abspielen(tonVon(660, 1.0));
            QVERIFY2(uhr.elapsed() < 50, qPrintable(QString::number(uhr.elapsed())));
            QTRY_VERIFY(!gemeldet.lesen().isEmpty());
            QVERIFY2(gemeldet.lesen().front().startsWith(QStringLiteral("Keine Wiedergabe: das Audiosystem antwortet nicht")),
                     qPrintable(gemeldet.lesen().join(u'\n')));
            uhr.restart();
        }
        qInfo("Spieler nach %lld ms beendet", uhr.elapsed());
        QVERIFY2(uhr.elapsed() < 2000, qPrintable(QString::number(uhr.elapsed())));
        server.weiter();
        std::this_thread::sleep_for(500ms);
        meldungen danach;
        abspieler neuer(danach.hoeren());
        neuer.abspielen(tonVon(440, 0.3));
        QVERIFY(QTest::qWaitFor([&] { return !neuer.spielt(); }, 5000));
        QCOMPARE(danach.lesen(), QStringList());
    }
};

QTEST_GUILESS_MAIN(test_abspieler)
#include "test_abspieler.moc"
