// Playback on the default output (the PulseAudio null sink), heard through a worker capturing
// the sink's monitor.

#include "audiotest.h"

#include "ton/abspieler.h"
#include "ton/aufnahmestelle.h"

#include <thread>

using namespace audiotest;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<const klang> tonVon(double hz, double sekunden)
{
    return std::make_shared<const klang>(klang{sinus(hz, sekunden, 0.4)});
}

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
        abspieler spieler;
        const auto ohr = mithoeren(stelle);
        const auto ton = tonVon(440, 1.0);
        QVERIFY(spieler.abspielen(ton).ok());
        QVERIFY(spieler.spielt());
        QVERIFY(QTest::qWaitFor([&] { return !spieler.spielt(); }, 5000));
        const std::vector<qint16> s = gehoert(ohr);
        QVERIFY(std::abs(frequenz(s) - 440.0) < 2.0);
        const double gleich = aehnlichkeit(s, ton->samples);
        QVERIFY2(gleich > 0.98, qPrintable(QString::number(gleich)));
    }

    // Starting a sound stops the one still playing: a long 440 Hz tone gives way to a short
    // 880 Hz one, after which the sink is silent.
    void neuerStopptAlten()
    {
        AUDIO_NOETIG();
        abspieler spieler;
        const auto ohr = mithoeren(stelle);
        QVERIFY(spieler.abspielen(tonVon(440, 4.0)).ok());
        std::this_thread::sleep_for(500ms);
        QVERIFY(spieler.abspielen(tonVon(880, 0.5)).ok());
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
        QVERIFY(spieler.abspielen(tonVon(440, 3.0)).ok());
        QVERIFY(spieler.spielt());
        spieler.anhalten();
        QVERIFY(!spieler.spielt());
        QVERIFY(spieler.abspielen(nullptr).ok());
        QVERIFY(!spieler.spielt());
        QVERIFY(spieler.abspielen(std::make_shared<const klang>()).ok());
        QVERIFY(!spieler.spielt());
    }
};

QTEST_GUILESS_MAIN(test_abspieler)
#include "test_abspieler.moc"
