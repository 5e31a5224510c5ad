// The recording worker against the real default input (the PulseAudio null sink's monitor) and
// the real ffmpeg.

#include "audiotest.h"
#include "datei.h"
#include "tonserver.h"

#include "ablauf/tonaufnahme.h"
#include "modell/punkteliste.h"
#include "ton/aufnahmestelle.h"
#include "ton/konverter.h"

#include <QElapsedTimer>

#include <mutex>
#include <thread>

using namespace ton;

using namespace audiotest;
using namespace std::chrono_literals;
using uhr = std::chrono::steady_clock;

namespace {

double sekunden(uhr::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Capture stops after the read in progress when the switch is cleared: the sound is as long as
// the switch was on, plus at most one buffer, give or take the scheduling of two threads.
constexpr double spiel = 0.08;

bool laengePasst(const klang &ton, double anZeit)
{
    const double laenge = double(ton.samples.size()) / abtastrate;
    if (laenge < anZeit - spiel || laenge > anZeit + pufferSekunden + spiel) {
        qWarning("Aufnahme %.3f s bei %.3f s Schalterzeit", laenge, anZeit);
        return false;
    }
    return true;
}

// The MP3 of a finished worker decodes with the real ffmpeg to about the sound's length.
void mp3PasstZumKlang(const aufnahme &a)
{
    const QByteArray mp3 = a.mp3();
    QVERIFY(!mp3.isEmpty());
    const std::vector<qint16> zurueck = mp3Dekodieren(mp3);
    QVERIFY(!zurueck.empty());
    const auto ton = a.ton();
    QVERIFY2(std::abs(double(zurueck.size()) - double(ton->samples.size())) <= 2304,
             qPrintable(QStringLiteral("%1 statt %2").arg(zurueck.size()).arg(ton->samples.size())));
}

} // namespace

class test_aufnahme : public QObject
{
    Q_OBJECT

    audiosystem audio; // as in the program: initialised once, from this thread
    std::unique_ptr<aufnahmestelle> stelle;

private Q_SLOTS:
    void init() { stelle = std::make_unique<aufnahmestelle>(); }
    void cleanup() { stelle.reset(); }

    // The sink plays digital silence: the sound is as long as the switch was on, and silent.
    void laenge_data()
    {
        QTest::addColumn<int>("ms");
        QTest::newRow("kurz") << 250;
        QTest::newRow("eine Sekunde") << 1000;
        QTest::newRow("zweieinhalb Sekunden") << 2500;
    }
    void laenge()
    {
        AUDIO_NOETIG();
        QFETCH(int, ms);
        auto a = stelle->neu({});
        const auto an = uhr::now();
        a->schalter = true;
        a->start();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        a->schalter = false;
        const double anZeit = sekunden(uhr::now() - an);
        QVERIFY(warteFertig(a));
        QVERIFY(!a->aufnahmeFehlgeschlagen());
        const auto ton = a->ton();
        QVERIFY(ton);
        QVERIFY(laengePasst(*ton, anZeit));
        QCOMPARE(ton->samples.size(), size_t(a->messung().puffer) * pufferFrames);
        QCOMPARE(spitze(ton->samples), 0);
        QVERIFY(a->stumm()); // digital silence
        mp3PasstZumKlang(*a);
    }

    // Known signals played into the sink come back as the same samples, normalised to a peak of
    // 32,392, and their MP3 keeps the tone's pitch.
    void signal_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<double>("hz");
        QTest::newRow("Ton 440 Hz") << "ton" << 440.0;
        QTest::newRow("Sprache") << "sprache" << 0.0;
    }
    void signal()
    {
        AUDIO_NOETIG();
        QFETCH(QString, art);
        QFETCH(double, hz);
        const std::vector<qint16> gespielt =
            art == "ton" ? sinus(hz, 1.5, 0.3) : sprache(QStringLiteral("Der Himmel über dem See ist heute grau."));
        QVERIFY(gespielt.size() > size_t(abtastrate));

        auto a = stelle->neu({});
        a->schalter = true;
        a->start();
        std::this_thread::sleep_for(200ms);
        {
            einspielen spieler(gespielt);
            QVERIFY(spieler.gestartet);
        } // pacat has played everything
        std::this_thread::sleep_for(400ms);
        a->schalter = false;
        QVERIFY(warteFertig(a));

        const auto ton = a->ton();
        QVERIFY(ton);
        QVERIFY(!a->stumm());
        QCOMPARE(spitze(ton->samples), 32392);
        const double gleich = aehnlichkeit(ton->samples, gespielt);
        QVERIFY2(gleich > 0.98, qPrintable(QString::number(gleich)));
        mp3PasstZumKlang(*a);
        if (hz > 0) {
            const double tonhz = frequenz(ton->samples);
            QVERIFY2(std::abs(tonhz - hz) < 2.0, qPrintable(QString::number(tonhz)));
            const double mp3hz = frequenz(mp3Dekodieren(a->mp3()));
            QVERIFY2(std::abs(mp3hz - hz) < 2.0, qPrintable(QString::number(mp3hz)));
        }
    }

    // Released before the first read: no buffers, still a short silent sound and a valid MP3.
    void ohnePuffer()
    {
        AUDIO_NOETIG();
        auto a = stelle->neu({});
        a->start(); // the switch was never on
        QVERIFY(warteFertig(a));
        QCOMPARE(a->messung().puffer, 0);
        const auto ton = a->ton();
        QVERIFY(ton);
        QCOMPARE(ton->samples.size(), size_t(pufferFrames));
        QCOMPARE(spitze(ton->samples), 0);
        QVERIFY(!a->stumm()); // nothing was heard that could be judged
        mp3PasstZumKlang(*a);
        QCOMPARE(spitze(mp3Dekodieren(a->mp3())), 0);
    }

    // At or below -60 dBFS before normalising a recording is silent: a muted microphone.
    void stumm_data()
    {
        QTest::addColumn<int>("spitze");
        QTest::addColumn<bool>("stumm");
        QTest::newRow("-60,2 dBFS") << 32 << true;
        QTest::newRow("-50,3 dBFS") << 100 << false;
    }
    void stumm()
    {
        AUDIO_NOETIG();
        QFETCH(int, spitze);
        QFETCH(bool, stumm);
        auto a = stelle->neu({});
        a->schalter = true;
        a->start();
        std::this_thread::sleep_for(200ms);
        {
            einspielen spieler(sinus(440, 1.0, spitze / 32767.0));
            QVERIFY(spieler.gestartet);
        }
        std::this_thread::sleep_for(300ms);
        a->schalter = false;
        QVERIFY(warteFertig(a));
        QCOMPARE(a->stumm(), stumm);
    }

    // The stelle's signal tells each worker's stages in order, on the worker's thread: a
    // recording when its sound is there and when it has ended; a recording brought back from
    // an earlier session only when it has ended, with its MP3 as it was kept and its sound
    // decoded from it, or its samples as they were kept.
    void beobachter()
    {
        std::mutex m;
        std::vector<std::pair<const aufnahme *, aufnahme::stufe>> gehoert;
        const auto hauptfaden = std::this_thread::get_id();
        bool fremderFaden = true;
        QObject ohr; // the connection ends with this function
        connect(stelle.get(), &aufnahmestelle::gemeldet, &ohr, [&](const std::shared_ptr<aufnahme> &a, aufnahme::stufe st) {
            std::lock_guard l(m);
            gehoert.emplace_back(a.get(), st);
            fremderFaden = fremderFaden && std::this_thread::get_id() != hauptfaden;
        }, Qt::DirectConnection);
        const basis::ergebnis<QByteArray> mp3 = alsMp3(normalisiert(sinus(660, 0.5)), QString(), 30s);
        QVERIFY(mp3);
        const std::vector<qint16> samples = sinus(330, 0.25);
        auto vonMp3 = stelle->wiederhergestellt(*mp3, {});
        auto vonPcm = stelle->wiederhergestellt({}, QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 2)));
        QVERIFY(warteFertig(vonMp3) && warteFertig(vonPcm));
        QVERIFY(vonMp3->art() == aufnahme::herkunft::journal && !vonMp3->aufnahmeFehlgeschlagen());
        QCOMPARE(vonMp3->mp3(), *mp3);
        QVERIFY(std::abs(frequenz(vonMp3->ton()->samples) - 660) < 3);
        QVERIFY(vonPcm->mp3().isEmpty());
        QCOMPARE(vonPcm->ton()->samples, samples);
        {
            std::lock_guard l(m);
            QCOMPARE(gehoert.size(), size_t(2));
            QVERIFY(std::all_of(gehoert.begin(), gehoert.end(), [](const auto &g) { return g.second == aufnahme::stufe::fertig; }));
        }

        if (!probeaufnehmen())
            return; // the rest needs a sound device
        auto a = stelle->neu({});
        a->schalter = true;
        a->start();
        std::this_thread::sleep_for(300ms);
        a->schalter = false;
        QVERIFY(warteFertig(a));
        QTRY_VERIFY([&] { std::lock_guard l(m); return gehoert.size() == 4; }());
        std::lock_guard l(m);
        QVERIFY(gehoert[2] == std::make_pair(static_cast<const aufnahme *>(a.get()), aufnahme::stufe::normalisiert));
        QVERIFY(gehoert[3] == std::make_pair(static_cast<const aufnahme *>(a.get()), aufnahme::stufe::fertig));
        QVERIFY(fremderFaden);
    }

    // The limit ends the capture while the key is still held; the worker goes on to encode.
    void grenze()
    {
        AUDIO_NOETIG();
        aufnahme::einstellungen e;
        e.grenze = 10;
        auto a = stelle->neu(e);
        a->schalter = true;
        a->start();
        QVERIFY(warteFertig(a, 10000));
        QVERIFY(a->schalter);
        QCOMPARE(a->messung().puffer, 10);
        QCOMPARE(a->ton()->samples.size(), size_t(10 * pufferFrames));
        mp3PasstZumKlang(*a);
    }

    // Two points recorded in quick succession, finishing in either order, keep their own results.
    void zweiArbeiter_data()
    {
        QTest::addColumn<int>("ersterAus");  // ms after the first start
        QTest::addColumn<int>("zweiterAus"); // the second starts 150 ms after the first
        QTest::newRow("erster endet zuerst") << 600 << 1400;
        QTest::newRow("zweiter endet zuerst") << 1600 << 700;
    }
    void zweiArbeiter()
    {
        AUDIO_NOETIG();
        QFETCH(int, ersterAus);
        QFETCH(int, zweiterAus);
        const auto null = uhr::now();
        auto erster = stelle->neu({});
        erster->schalter = true;
        erster->start();
        std::this_thread::sleep_until(null + 150ms);
        auto zweiter = stelle->neu({});
        const auto zweiterAn = uhr::now();
        zweiter->schalter = true;
        zweiter->start();

        struct schritt { int ms; std::shared_ptr<aufnahme> a; uhr::time_point an; double anZeit = 0; };
        std::vector<schritt> folge{{ersterAus, erster, null}, {zweiterAus, zweiter, zweiterAn}};
        std::sort(folge.begin(), folge.end(), [](const schritt &x, const schritt &y) { return x.ms < y.ms; });
        for (schritt &s : folge) {
            std::this_thread::sleep_until(null + std::chrono::milliseconds(s.ms));
            s.a->schalter = false;
            s.anZeit = sekunden(uhr::now() - s.an);
        }
        QVERIFY(warteFertig(erster));
        QVERIFY(warteFertig(zweiter));
        QVERIFY(folge[0].a->messung().ende < folge[1].a->messung().ende);
        for (const schritt &s : folge) {
            QVERIFY(laengePasst(*s.a->ton(), s.anZeit));
            mp3PasstZumKlang(*s.a);
        }
        QVERIFY(erster->ton() != zweiter->ton());
        QVERIFY(erster->mp3() != zweiter->mp3());
    }

    // A point removed while its worker captures drops the worker; it finishes on its own and frees
    // itself, and the list goes on without it.
    void fallengelassen()
    {
        AUDIO_NOETIG();
        modell::punkteliste p;
        aufnahme::einstellungen e;
        e.grenze = 15;
        auto a = stelle->neu(e);
        const std::weak_ptr<aufnahme> beobachter = a;
        p.anhaengen({0, 0.5, 0.5, modell::rotDunkel}, ablauf::laufendeAufnahme(std::move(a)));
        std::this_thread::sleep_for(150ms);
        p.loeschen(0);
        QCOMPARE(p.anzahl(), 0);
        QVERIFY(!beobachter.expired()); // still capturing, held by its thread
        QVERIFY(QTest::qWaitFor([&] { return beobachter.expired(); }, 20000));
        QCOMPARE(p.anzahl(), 0);
    }

    // Closing the window stops every live worker at once; each ends within a buffer plus its
    // encoding and keeps what it captured.
    void alleStoppen()
    {
        AUDIO_NOETIG();
        std::vector<std::shared_ptr<aufnahme>> arbeiter;
        const auto an = uhr::now();
        for (int i = 0; i < 2; ++i) {
            arbeiter.push_back(stelle->neu());
            arbeiter.back()->schalter = true;
            arbeiter.back()->start();
        }
        std::this_thread::sleep_for(500ms);
        QVERIFY(!arbeiter.front()->abwarten(0ms));
        stelle->alleStoppen();
        const double anZeit = sekunden(uhr::now() - an);
        for (const auto &a : arbeiter) {
            QVERIFY(a->abwarten(20s));
            QVERIFY(a->fertig());
            QVERIFY(laengePasst(*a->ton(), anZeit));
            QVERIFY(!a->mp3().isEmpty());
        }
    }

    // The window goes while keys are held and converters hang: the stelle's end stops the
    // captures, kills each converter with the process it started, and joins every thread at once.
    // A worker that starts afterwards never records.
    void stelleEndet()
    {
        AUDIO_NOETIG();
        QTemporaryDir ordner;
        aufnahme::einstellungen e;
        // The converter leaves a process of its own behind in the group, and both hang.
        e.konverter = skript(ordner, "konverter", "sleep 300 & echo $! >>" + ordner.filePath("pids").toUtf8() + "; echo $$ >>"
                                                     + ordner.filePath("pids").toUtf8() + "; wait");
        auto mitStelle = std::make_unique<aufnahmestelle>(e);
        std::vector<std::shared_ptr<aufnahme>> arbeiter;
        for (int i = 0; i < 3; ++i) {
            arbeiter.push_back(mitStelle->neu());
            arbeiter.back()->schalter = true;
            arbeiter.back()->start();
            std::this_thread::sleep_for(200ms);
            if (i < 2)
                arbeiter.back()->schalter = false; // encoding, the last one still capturing
        }
        QVERIFY(QTest::qWaitFor([&] { return QFile(ordner.filePath("pids")).size() > 0 && lesen(ordner.filePath("pids")).count('\n') == 4; }, 10000));
        std::shared_ptr<aufnahme> spaeter = mitStelle->neu();
        QElapsedTimer uhr;
        uhr.start();
        mitStelle.reset();
        const qint64 dauer = uhr.elapsed();
        QVERIFY2(dauer < 3000, qPrintable(QString::number(dauer)));
        for (const auto &a : arbeiter) {
            QVERIFY(a->fertig());
            QVERIFY(a->ton());
            QVERIFY(a->mp3().isEmpty());
        }
        for (const QByteArray &pid : lesen(ordner.filePath("pids")).trimmed().split('\n'))
            QVERIFY2(QTest::qWaitFor([&] { return !lebt(pid.toInt()); }, 5000), pid.constData());

        spaeter->schalter = true;
        spaeter->start();
        QVERIFY(spaeter->abwarten(0ms));
        QVERIFY(spaeter->aufnahmeFehlgeschlagen());
        QVERIFY(!spaeter->ton());
    }

    // The sound server stops answering during a capture (SIGSTOP): the capture ends with what
    // came before, at the release or, with the key still held, after its bound, and says so; the
    // recording is encoded and finished all the same. Its stream, which cannot be closed now, does
    // not keep the stelle's end waiting for long. Once the server runs on, capturing works again.
    void tonserverHaengt_data()
    {
        QTest::addColumn<bool>("loslassen");
        QTest::newRow("losgelassen") << true;
        QTest::newRow("gehalten") << false;
    }
    void tonserverHaengt()
    {
        AUDIO_NOETIG();
        QFETCH(bool, loslassen);
        tonserverAngehalten server;
        DIENST_NOETIG(tonserverAngehalten::prozess() > 0, QStringLiteral("Keine pid-Datei in PULSE_RUNTIME_PATH"));
        aufnahme::einstellungen e;
        e.stockFrist = 2s;
        auto mitStelle = std::make_unique<aufnahmestelle>(e);
        auto a = mitStelle->neu();
        a->schalter = true;
        a->start();
        std::this_thread::sleep_for(800ms);
        QVERIFY(server.anhalten());
        const auto angehalten = uhr::now();
        std::this_thread::sleep_for(500ms);
        if (loslassen)
            a->schalter = false;
        QVERIFY(warteFertig(a, 8000));
        const double bisFertig = sekunden(uhr::now() - angehalten);
        qInfo("fertig %.2f s nach dem Anhalten des Tonservers", bisFertig);
        QVERIFY2(bisFertig < (loslassen ? 2.0 : 3.5), qPrintable(QString::number(bisFertig)));
        const auto ton = a->ton();
        QVERIFY(ton);
        const double laenge = double(ton->samples.size()) / abtastrate;
        QVERIFY2(laenge > 0.5 && laenge < 1.0, qPrintable(QString::number(laenge)));
        QVERIFY(!a->mp3().isEmpty()); // encoded: the converter does not need the server
        QVERIFY2(a->stoerung().startsWith(QStringLiteral("Die Aufnahme endet vorzeitig: Das Audiosystem liefert nichts mehr")),
                 qPrintable(a->stoerung()));
        QElapsedTimer ende;
        ende.start();
        mitStelle.reset();
        qInfo("Stelle nach %lld ms beendet", ende.elapsed());
        QVERIFY2(ende.elapsed() < aufnahmestelle::haengtNach.count() + 1000, qPrintable(QString::number(ende.elapsed())));
        server.weiter();
        std::this_thread::sleep_for(500ms);
        auto danach = stelle->neu();
        danach->schalter = true;
        danach->start();
        std::this_thread::sleep_for(300ms);
        danach->schalter = false;
        QVERIFY(warteFertig(danach));
        QVERIFY2(danach->stoerung().isEmpty() && danach->ton(), qPrintable(danach->stoerung()));
    }

    // A converter that fails, hangs, writes far more than an MP3 or something else than an MP3
    // leaves a playable point without an MP3.
    void konverterFehler_data()
    {
        QTest::addColumn<QByteArray>("rumpf");
        QTest::newRow("endet mit 1") << QByteArray("echo 'Konverter: kaputt' >&2; exit 1");
        QTest::newRow("haengt") << QByteArray("sleep 30");
        QTest::newRow("schreibt zu viel") << QByteArray("cat >/dev/null; head -c 300000000 /dev/zero");
        QTest::newRow("schreibt Zufall") << QByteArray("cat >/dev/null; head -c 20000 /dev/urandom");
    }
    void konverterFehler()
    {
        AUDIO_NOETIG();
        QFETCH(QByteArray, rumpf);
        QTemporaryDir ordner;
        aufnahme::einstellungen e;
        e.konverter = skript(ordner, "konverter", rumpf);
        e.konverterFrist = 1000ms;
        auto a = stelle->neu(e);
        stderrMitschnitt mitschnitt;
        a->schalter = true;
        a->start();
        std::this_thread::sleep_for(300ms);
        a->schalter = false;
        QVERIFY(warteFertig(a, 15000));
        const QByteArray fehlerausgabe = mitschnitt.ende();
        QVERIFY(!a->aufnahmeFehlgeschlagen());
        QVERIFY(a->ton());
        QVERIFY(!a->ton()->samples.empty());
        QVERIFY(a->mp3().isEmpty());
        QCOMPARE(fehlerausgabe.count("Klangmal: "), 1);
    }
};

QTEST_GUILESS_MAIN(test_aufnahme)
#include "test_aufnahme.moc"
