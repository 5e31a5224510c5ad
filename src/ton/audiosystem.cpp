#include "ton/audiosystem.h"

#include "basis/meldung.h"

#include <portaudio.h>

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

namespace ton {

namespace {

QString paText(PaError e)
{
    return QString::fromUtf8(Pa_GetErrorText(e));
}

#ifdef Q_OS_LINUX
void alsaStill(const char *, int, const char *, int, const char *, ...) {}
void jackStill(const char *) {}

// Looked up at run time: both libraries come in through PortAudio, and neither is ours to link.
void bibliothekenStill()
{
    using alsaHandler = void (*)(const char *, int, const char *, int, const char *, ...);
    using jackHandler = void (*)(const char *);
    if (auto setzen = reinterpret_cast<int (*)(alsaHandler)>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler")))
        setzen(&alsaStill);
    for (const char *name : {"jack_set_error_function", "jack_set_info_function"})
        if (auto setzen = reinterpret_cast<void (*)(jackHandler)>(dlsym(RTLD_DEFAULT, name)))
            setzen(&jackStill);
}
#else
void bibliothekenStill() {}
#endif

} // namespace

std::timed_mutex &portaudioSperre()
{
    static std::timed_mutex m;
    return m;
}

std::unique_lock<std::timed_mutex> portaudioSperren(std::chrono::milliseconds geduld)
{
#ifdef __SANITIZE_THREAD__
    // A lock with a deadline goes through pthread_mutex_clocklock, which GCC 12's ThreadSanitizer
    // does not intercept: its build tries the mutex until the deadline instead, which it sees.
    std::unique_lock sperre(portaudioSperre(), std::try_to_lock);
    for (const auto bis = std::chrono::steady_clock::now() + geduld; !sperre && std::chrono::steady_clock::now() < bis;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sperre.try_lock();
    }
    return sperre;
#else
    return std::unique_lock(portaudioSperre(), geduld);
#endif
}

int portaudioStarten()
{
    static std::once_flag einmal;
    std::call_once(einmal, bibliothekenStill);
    return Pa_Initialize();
}

struct audiosystem::daten
{
    mutable std::mutex m;
    mutable std::condition_variable cv;
    bool gesperrt = false;  // the thread holds the library's mutex, or gave up waiting for it
    bool gestartet = false; // initialising has ended, well or not
    bool ok = false;
    QString text;
    bool aufhoeren = false;
    bool beendet = false; // the library is shut down, the thread about to end
    std::thread faden;

    // Initialises, holds the library until told to stop, then shuts it down on the same thread
    // (some host APIs insist on that).
    void halten()
    {
        PaError e;
        {
            // Only a recording started before the audio system can hold the mutex now.
            std::unique_lock sperre = portaudioSperren(audioFrist);
            {
                std::lock_guard l(m);
                gesperrt = true;
            }
            cv.notify_all();
            if (!sperre)
                sperre.lock();
            e = portaudioStarten();
        }
        std::unique_lock l(m);
        gestartet = true;
        ok = e == paNoError;
        if (!ok)
            text = QStringLiteral("Die Audiobibliothek lässt sich nicht starten (%1).").arg(paText(e));
        cv.notify_all();
        cv.wait(l, [this] { return aufhoeren; });
        l.unlock();
        if (e == paNoError) {
            std::lock_guard sperre(portaudioSperre());
            Pa_Terminate();
        }
        std::lock_guard ende(m);
        beendet = true;
        cv.notify_all();
    }

    void warten() const
    {
        std::unique_lock l(m);
        cv.wait(l, [this] { return gestartet; });
    }
};

audiosystem::audiosystem() : d(std::make_unique<daten>())
{
    d->faden = std::thread([this] { d->halten(); });
    // Whatever starts after this finds the library initialised or this thread initialising it:
    // only this thread may then wait for a sound server that does not answer.
    std::unique_lock l(d->m);
    d->cv.wait(l, [this] { return d->gesperrt; });
}

audiosystem::~audiosystem()
{
    if (!d->faden.joinable())
        return;
    {
        std::lock_guard l(d->m);
        d->aufhoeren = true;
    }
    d->cv.notify_all();
    d->faden.join();
}

bool audiosystem::beenden(std::chrono::milliseconds frist)
{
    if (!d->faden.joinable())
        return true;
    {
        std::unique_lock l(d->m);
        d->aufhoeren = true;
        d->cv.notify_all();
        if (!d->cv.wait_for(l, frist, [this] { return d->beendet; }))
            return false;
    }
    d->faden.join();
    return true;
}

bool audiosystem::bereit() const
{
    d->warten();
    std::lock_guard l(d->m);
    return d->ok;
}

QString audiosystem::fehler() const
{
    d->warten();
    std::lock_guard l(d->m);
    return d->text;
}

eingabestrom::eingabestrom(std::chrono::milliseconds geduld)
{
    std::unique_lock sperre = portaudioSperren(geduld);
    if (!sperre) {
        text = QStringLiteral("Das Audiosystem antwortet nicht.");
        return;
    }
    const PaError e = portaudioStarten();
    if (e != paNoError) {
        text = QStringLiteral("Die Audiobibliothek lässt sich nicht starten (%1).").arg(paText(e));
        return;
    }
    initialisiert = true;
    PaStreamParameters ein{};
    ein.device = Pa_GetDefaultInputDevice();
    if (ein.device == paNoDevice) {
        text = QStringLiteral("Es gibt kein Eingabegerät für die Aufnahme.");
        return;
    }
    ein.channelCount = 1;
    ein.sampleFormat = paInt16;
    // The larger host buffer rides out a busy system; the blocking reads of whole buffers decide
    // when samples arrive, so it adds no delay.
    ein.suggestedLatency = Pa_GetDeviceInfo(ein.device)->defaultHighInputLatency;
    PaStream *s = nullptr;
    PaError f = Pa_OpenStream(&s, &ein, nullptr, abtastrate, pufferFrames, paClipOff, nullptr, nullptr);
    if (f != paNoError) {
        text = QStringLiteral("Das Eingabegerät lässt sich nicht öffnen (%1).").arg(paText(f));
        return;
    }
    f = Pa_StartStream(s);
    if (f != paNoError) {
        Pa_CloseStream(s);
        text = QStringLiteral("Das Eingabegerät lässt sich nicht starten (%1).").arg(paText(f));
        return;
    }
    strom = s;
}

eingabestrom::~eingabestrom()
{
    if (!initialisiert)
        return; // never had the library, perhaps because another thread held it too long
    std::lock_guard sperre(portaudioSperre());
    if (strom) {
        Pa_StopStream(strom);
        Pa_CloseStream(strom);
    }
    Pa_Terminate();
}

eingabestrom::gelesen eingabestrom::lesen(qint16 *puffer, const std::atomic<bool> &weiter, std::chrono::milliseconds stockfrist)
{
    // The buffer under way when the key is let go is still taken, as long as it comes soon.
    constexpr std::chrono::milliseconds nachlauf{500};
    using uhr = std::chrono::steady_clock;
    const uhr::time_point beginn = uhr::now();
    std::optional<uhr::time_point> losgelassen;
    for (;;) {
        const long da = Pa_GetStreamReadAvailable(strom);
        if (da < 0) {
            text = QStringLiteral("Das Lesen vom Eingabegerät schlug fehl (%1).").arg(paText(PaError(da)));
            return gelesen::fehler;
        }
        if (da >= long(pufferFrames)) {
            const PaError e = Pa_ReadStream(strom, puffer, pufferFrames);
            if (e == paNoError || e == paInputOverflowed)
                return gelesen::ja;
            text = QStringLiteral("Das Lesen vom Eingabegerät schlug fehl (%1).").arg(paText(e));
            return gelesen::fehler;
        }
        const uhr::time_point jetzt = uhr::now();
        if (!weiter.load() && !losgelassen)
            losgelassen = jetzt;
        if ((losgelassen && jetzt - *losgelassen > nachlauf) || jetzt - beginn > stockfrist) {
            text = QStringLiteral("Das Audiosystem liefert nichts mehr; die Aufnahme behält, was bis dahin kam.");
            return gelesen::stockt;
        }
        // A buffer takes 46 ms to fill: a few looks at it cost nothing and add no delay worth hearing.
        const long fehlt = long(pufferFrames) - da;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(fehlt * 1000 / long(abtastrate) / 2, 2L, 20L)));
    }
}

basis::ergebnis<void> probeaufnehmen(std::chrono::milliseconds geduld)
{
    eingabestrom s(geduld);
    if (!s.offen())
        return basis::fehlschlagen(s.fehler());
    std::vector<qint16> puffer(pufferFrames);
    const std::atomic<bool> weiter{true};
    if (s.lesen(puffer.data(), weiter, geduld) != eingabestrom::gelesen::ja)
        return basis::fehlschlagen(s.fehler());
    return {};
}

} // namespace ton
