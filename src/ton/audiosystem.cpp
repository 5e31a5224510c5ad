#include "ton/audiosystem.h"

#include "basis/meldung.h"

#include <portaudio.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <list>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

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

// Test recordings that outlast the caller's patience; joined when the audio system ends, or at
// the latest when the program does.
struct probefaeden
{
    std::mutex m;
    std::list<std::thread> faeden;

    void abwarten()
    {
        std::list<std::thread> warten;
        {
            std::lock_guard sperre(m);
            warten.swap(faeden);
        }
        for (std::thread &t : warten)
            t.join();
    }
    ~probefaeden() { abwarten(); }
};

probefaeden &proben()
{
    static probefaeden p;
    return p;
}

} // namespace

std::timed_mutex &portaudioSperre()
{
    static std::timed_mutex m;
    return m;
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
    bool gestartet = false; // initialising has ended, well or not
    bool ok = false;
    QString text;
    bool aufhoeren = false;
    std::thread faden;

    // Initialises, holds the library until told to stop, then shuts it down on the same thread
    // (some host APIs insist on that).
    void halten()
    {
        PaError e;
        {
            std::lock_guard sperre(portaudioSperre());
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
}

audiosystem::~audiosystem()
{
    proben().abwarten();
    {
        std::lock_guard l(d->m);
        d->aufhoeren = true;
    }
    d->cv.notify_all();
    d->faden.join();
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

eingabestrom::eingabestrom()
{
    std::lock_guard sperre(portaudioSperre());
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
    std::lock_guard sperre(portaudioSperre());
    if (strom) {
        Pa_StopStream(strom);
        Pa_CloseStream(strom);
    }
    if (initialisiert)
        Pa_Terminate();
}

bool eingabestrom::lesen(qint16 *puffer)
{
    const PaError e = Pa_ReadStream(strom, puffer, pufferFrames);
    if (e == paNoError || e == paInputOverflowed)
        return true;
    text = QStringLiteral("Das Lesen vom Eingabegerät schlug fehl (%1).").arg(paText(e));
    return false;
}

QString probeaufnahmeFehler()
{
    eingabestrom s;
    if (!s.offen())
        return s.fehler();
    std::vector<qint16> puffer(pufferFrames);
    if (!s.lesen(puffer.data()))
        return s.fehler();
    return {};
}

void probeaufnahme()
{
    auto fertig = std::make_shared<std::promise<void>>();
    std::future<void> ende = fertig->get_future();
    {
        probefaeden &p = proben();
        std::lock_guard sperre(p.m);
        p.faeden.emplace_back([fertig] {
            const QString grund = probeaufnahmeFehler();
            if (!grund.isEmpty())
                fehlerMelden(QStringLiteral("Die Probeaufnahme schlug fehl: ") + grund);
            fertig->set_value();
        });
    }
    // Normally done in a few hundredths of a second, before the window takes its first event.
    ende.wait_for(std::chrono::seconds(2));
}
