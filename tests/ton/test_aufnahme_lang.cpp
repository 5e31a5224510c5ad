// A key held for three minutes: the worker stops at its limit of 2,584 buffers on its own.
// Takes three minutes, so it runs only with KLANGMAL_LANG=1 (ctest -L lang).

#include "audiotest.h"

#include "ton/aufnahmestelle.h"

#include <thread>

using namespace ton;

using namespace audiotest;
using namespace std::chrono_literals;

class test_aufnahme_lang : public QObject
{
    Q_OBJECT

    audiosystem audio;
    aufnahmestelle stelle;

private Q_SLOTS:
    void dreiMinuten()
    {
        if (qgetenv("KLANGMAL_LANG") != "1")
            QSKIP("Dauert drei Minuten: KLANGMAL_LANG=1 ctest -L lang");
        AUDIO_NOETIG();
        auto a = stelle.neu();
        const auto an = std::chrono::steady_clock::now();
        a->schalter = true;
        a->start();
        std::this_thread::sleep_until(an + 180s);
        QVERIFY(a->fertig()); // long before the key is let go
        QVERIFY(a->schalter);
        a->schalter = false;
        QCOMPARE(a->messung().puffer, 2584);
        QCOMPARE(a->ton()->samples.size(), size_t(2646016));
        QVERIFY(!a->mp3().isEmpty());
        const std::vector<qint16> zurueck = mp3Dekodieren(a->mp3());
        QVERIFY(std::abs(double(zurueck.size()) - 2646016.0) <= 2304);
    }
};

QTEST_GUILESS_MAIN(test_aufnahme_lang)
#include "test_aufnahme_lang.moc"
