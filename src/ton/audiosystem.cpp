#include "ton/audiosystem.h"

#include "basis/meldung.h"

#include <portaudio.h>

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <thread>
#include <utility>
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
    bool schlussBestellt = false; // the shutting down is queued behind the initialising

    // Both on the one thread: some host APIs insist that the library is shut down where it was
    // initialised.
    void starten()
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
        std::lock_guard l(m);
        gestartet = true;
        ok = e == paNoError;
        if (!ok)
            text = QStringLiteral("Die Audiobibliothek lässt sich nicht starten (%1).").arg(paText(e));
        cv.notify_all();
    }

    void schliessen()
    {
        if (!ok)
            return;
        std::lock_guard sperre(portaudioSperre());
        Pa_Terminate();
    }

    void warten() const
    {
        std::unique_lock l(m);
        cv.wait(l, [this] { return gestartet; });
    }
};

audiosystem::audiosystem() : d(std::make_unique<daten>())
{
    faden.auftrag([d = d.get()] { d->starten(); });
    // Whatever starts after this finds the library initialised or this thread initialising it:
    // only this thread may then wait for a sound server that does not answer.
    std::unique_lock l(d->m);
    d->cv.wait(l, [this] { return d->gesperrt; });
}

audiosystem::~audiosystem()
{
    schlussBestellen();
    faden.beenden();
}

void audiosystem::schlussBestellen()
{
    if (std::exchange(d->schlussBestellt, true))
        return;
    faden.auftrag([d = d.get()] { d->schliessen(); });
}

bool audiosystem::beenden(std::chrono::milliseconds frist)
{
    schlussBestellen();
    return faden.beenden(basis::auftragsfaden::uhr::now() + frist);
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

// Filled on PortAudio's thread, emptied by the reader. Three seconds of room: a reader that falls
// further behind loses the oldest samples, as the blocking read's own buffer would.
struct eingabestrom::ankunft
{
    std::mutex m;
    std::condition_variable cv;
    std::vector<qint16> ring = std::vector<qint16>(std::size_t(3 * abtastrate));
    std::size_t anfang = 0; // where the oldest sample not yet taken is
    std::size_t da = 0;     // how many there are

    static int bringen(const void *ein, void *, unsigned long frames, const PaStreamCallbackTimeInfo *, PaStreamCallbackFlags,
                       void *nutzer)
    {
        auto *a = static_cast<ankunft *>(nutzer);
        const auto *s = static_cast<const qint16 *>(ein);
        {
            std::lock_guard l(a->m);
            const std::size_t n = a->ring.size();
            for (unsigned long i = 0; i < frames; ++i)
                a->ring[(a->anfang + a->da + i) % n] = s ? s[i] : qint16(0);
            a->da += frames;
            if (a->da > n) {
                a->anfang = (a->anfang + a->da - n) % n;
                a->da = n;
            }
        }
        a->cv.notify_one();
        return paContinue;
    }
};

eingabestrom::eingabestrom(std::chrono::milliseconds geduld) : a(std::make_unique<ankunft>())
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
    // The larger host buffer rides out a busy system; the callback hands over each buffer as it
    // arrives, so it adds no delay.
    ein.suggestedLatency = Pa_GetDeviceInfo(ein.device)->defaultHighInputLatency;
    PaStream *s = nullptr;
    PaError f = Pa_OpenStream(&s, &ein, nullptr, abtastrate, pufferFrames, paClipOff, &ankunft::bringen, a.get());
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
        // What is still on its way is not wanted: an abort does not wait for the host's buffers.
        Pa_AbortStream(strom);
        Pa_CloseStream(strom);
    }
    Pa_Terminate();
}

eingabestrom::gelesen eingabestrom::lesen(qint16 *puffer, const std::atomic<bool> &weiter, std::chrono::milliseconds stockfrist)
{
    // The buffer under way when the key is let go is still taken, as long as it comes soon.
    constexpr std::chrono::milliseconds nachlauf{500};
    // While nothing arrives, how often the key is looked at; each buffer that arrives wakes the
    // reader at once.
    constexpr std::chrono::milliseconds blick{50};
    using uhr = std::chrono::steady_clock;
    const uhr::time_point beginn = uhr::now();
    std::optional<uhr::time_point> losgelassen;
    std::unique_lock l(a->m);
    for (;;) {
        if (a->da >= std::size_t(pufferFrames)) {
            const std::size_t n = a->ring.size();
            for (int i = 0; i < pufferFrames; ++i)
                puffer[i] = a->ring[(a->anfang + std::size_t(i)) % n];
            a->anfang = (a->anfang + std::size_t(pufferFrames)) % n;
            a->da -= std::size_t(pufferFrames);
            return gelesen::ja;
        }
        const uhr::time_point jetzt = uhr::now();
        if (!weiter.load() && !losgelassen)
            losgelassen = jetzt;
        if ((losgelassen && jetzt - *losgelassen >= nachlauf) || jetzt - beginn >= stockfrist) {
            text = QStringLiteral("Das Audiosystem liefert nichts mehr; die Aufnahme behält, was bis dahin kam.");
            return gelesen::stockt;
        }
        a->cv.wait_until(l, std::min(losgelassen ? *losgelassen + nachlauf : jetzt + blick, beginn + stockfrist));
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
