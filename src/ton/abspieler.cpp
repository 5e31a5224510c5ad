#include "ton/abspieler.h"

#include "ton/audiosystem.h"
#include "ton/klang.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace ton {

namespace {

// How long the player's thread waits for the library's mutex, which a recording's stream that
// does not close may hold.
constexpr std::chrono::milliseconds sperrgeduld{250};

using uhr = std::chrono::steady_clock;

} // namespace

// Shared by the player and its thread. The mutex guards the wish and the state of the thread;
// the stream and the sound belong to the thread alone.
struct abspieler::daten
{
    std::mutex m;
    std::condition_variable cv;
    std::function<void(const QString &)> gescheitert; // cleared when the player goes
    // What the thread is to do next: a sound to play (null: stop), until it takes it.
    std::optional<std::shared_ptr<const klang>> wunsch;
    bool aufhoeren = false;
    bool beendet = false;
    std::optional<uhr::time_point> imAufruf; // since when the thread is inside the library
    std::atomic<bool> spielt{false};

    bool initialisiert = false;
    PaStream *strom = nullptr;
    std::shared_ptr<const klang> ton; // kept alive while the stream reads it
    std::atomic<size_t> stelle{0};

    // Runs on PortAudio's own thread for as long as the stream plays.
    static int weiter(const void *, void *aus, unsigned long frames, const PaStreamCallbackTimeInfo *,
                      PaStreamCallbackFlags, void *nutzer)
    {
        auto *d = static_cast<daten *>(nutzer);
        auto *ziel = static_cast<qint16 *>(aus);
        const std::vector<qint16> &s = d->ton->samples;
        const size_t ab = d->stelle.load();
        const size_t n = std::min<size_t>(frames, s.size() - ab);
        std::memcpy(ziel, s.data() + ab, n * sizeof(qint16));
        std::fill(ziel + n, ziel + frames, qint16(0));
        d->stelle = ab + n;
        if (ab + n >= s.size()) {
            d->spielt = false;
            return paComplete;
        }
        return paContinue;
    }

    void melden(const QString &text)
    {
        std::lock_guard l(m);
        if (gescheitert)
            gescheitert(text);
    }

    void schliessen()
    {
        Pa_AbortStream(strom);
        Pa_CloseStream(strom);
        strom = nullptr;
        ton.reset();
    }

    // On the thread: stops what plays and starts `neu`; a failure is told.
    void umschalten(std::shared_ptr<const klang> neu)
    {
        std::unique_lock sperre = portaudioSperren(sperrgeduld);
        if (!sperre) {
            spielt = false;
            if (neu && !neu->samples.empty())
                melden(QStringLiteral("Keine Wiedergabe: das Audiosystem antwortet nicht."));
            return;
        }
        if (strom)
            schliessen();
        if (!neu || neu->samples.empty()) {
            spielt = false;
            return;
        }
        if (const QString text = starten(std::move(neu)); !text.isEmpty()) {
            spielt = false;
            melden(text);
        }
    }

    QString starten(std::shared_ptr<const klang> neu)
    {
        if (!initialisiert) {
            const PaError e = portaudioStarten();
            if (e != paNoError)
                return QStringLiteral("Keine Wiedergabe: die Audiobibliothek lässt sich nicht starten (%1).")
                    .arg(QString::fromUtf8(Pa_GetErrorText(e)));
            initialisiert = true;
        }
        PaStreamParameters aus{};
        aus.device = Pa_GetDefaultOutputDevice();
        if (aus.device == paNoDevice)
            return QStringLiteral("Keine Wiedergabe: es gibt kein Ausgabegerät.");
        aus.channelCount = 1;
        aus.sampleFormat = paInt16;
        // A tenth of a second before the sound starts goes unnoticed after a key press, and the
        // larger buffer keeps a busy system from tearing holes into the sound.
        aus.suggestedLatency = std::max(0.1, Pa_GetDeviceInfo(aus.device)->defaultHighOutputLatency);
        ton = std::move(neu);
        stelle = 0;
        PaStream *s = nullptr;
        PaError e = Pa_OpenStream(&s, nullptr, &aus, abtastrate, paFramesPerBufferUnspecified, paClipOff, &daten::weiter, this);
        if (e == paNoError) {
            e = Pa_StartStream(s);
            if (e != paNoError)
                Pa_CloseStream(s);
        }
        if (e != paNoError) {
            ton.reset();
            return QStringLiteral("Keine Wiedergabe: das Ausgabegerät lässt sich nicht öffnen (%1).")
                .arg(QString::fromUtf8(Pa_GetErrorText(e)));
        }
        strom = s;
        return {};
    }

    void arbeiten()
    {
        std::unique_lock l(m);
        for (;;) {
            cv.wait(l, [this] { return aufhoeren || wunsch; });
            if (aufhoeren)
                break;
            std::shared_ptr<const klang> neu = std::move(*wunsch);
            wunsch.reset();
            imAufruf = uhr::now();
            l.unlock();
            umschalten(std::move(neu));
            l.lock();
            imAufruf.reset();
        }
        l.unlock();
        if (strom || initialisiert) {
            std::lock_guard sperre(portaudioSperre());
            if (strom)
                schliessen();
            if (initialisiert)
                Pa_Terminate();
        }
        l.lock();
        beendet = true;
        cv.notify_all();
    }
};

abspieler::abspieler(std::function<void(const QString &)> gescheitert) : d(std::make_shared<daten>())
{
    d->gescheitert = std::move(gescheitert);
    // The thread holds the shared state: it may outlive the player when the library holds it.
    faden = std::thread([d = d] { d->arbeiten(); });
}

abspieler::~abspieler()
{
    std::unique_lock l(d->m);
    d->gescheitert = nullptr;
    d->aufhoeren = true;
    d->cv.notify_all();
    const bool beendet = d->cv.wait_for(l, geduld + sperrgeduld, [this] { return d->beendet; });
    l.unlock();
    if (beendet)
        faden.join();
    else
        // Stuck in the library: the thread ends when the sound server answers again, or with the
        // process; of the player's it touches nothing but the state it shares.
        faden.detach();
}

void abspieler::abspielen(std::shared_ptr<const klang> ton)
{
    std::unique_lock l(d->m);
    if (d->imAufruf && uhr::now() - *d->imAufruf > geduld) {
        const auto text = QStringLiteral("Keine Wiedergabe: das Audiosystem antwortet nicht; die vorige Wiedergabe hängt und "
                                         "bleibt sich selbst überlassen.");
        if (d->gescheitert)
            d->gescheitert(text);
        return;
    }
    d->spielt = ton && !ton->samples.empty();
    d->wunsch = std::move(ton);
    d->cv.notify_all();
}

void abspieler::anhalten()
{
    std::lock_guard l(d->m);
    if (!d->spielt && !d->imAufruf)
        return;
    d->spielt = false;
    d->wunsch = std::shared_ptr<const klang>();
    d->cv.notify_all();
}

bool abspieler::spielt() const
{
    return d->spielt;
}

} // namespace ton
