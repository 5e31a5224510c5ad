#include "ton/abspieler.h"

#include "ton/audiosystem.h"
#include "ton/klang.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

namespace ton {

namespace {

// How long the player's thread waits for the library's mutex, which a recording's stream that
// does not close may hold.
constexpr std::chrono::milliseconds sperrgeduld{250};

using uhr = std::chrono::steady_clock;

} // namespace

// Shared by the player, its thread's jobs and the stream's callbacks. The mutex guards the wish
// and who is told; the stream and the sound belong to the thread alone.
struct abspieler::daten : std::enable_shared_from_this<daten>
{
    std::mutex m;
    abspieler *an = nullptr;              // whose signals tell; none once the player goes
    basis::auftragsfaden *faden = nullptr; // where a stream that ran out is closed; likewise
    struct wunschton
    {
        quint64 nummer;
        std::shared_ptr<const klang> ton; // null or empty: nothing plays, the sound before stops
        bool anhalten = false;            // no sound at all: nothing to tell
    };
    std::optional<wunschton> wunsch;         // what the thread is to do next, until it takes it
    quint64 gezaehlt = 0;                    // the number of the last sound asked for
    std::optional<uhr::time_point> imAufruf; // since when the thread is inside the library
    std::atomic<bool> spielt{false};

    bool initialisiert = false;
    PaStream *strom = nullptr;
    std::atomic<quint64> stromNummer{0}; // read by ausgelaufen on PortAudio's thread
    std::shared_ptr<const klang> ton; // kept alive while the stream reads it
    std::atomic<size_t> stelle{0};
    std::atomic<bool> ausgespielt{false}; // the stream's callback gave its last samples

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
            d->ausgespielt = true;
            return paComplete;
        }
        return paContinue;
    }

    // PortAudio's, once the stream is inactive: its last buffer went to the device, or it was
    // stopped. A stream that ran out is closed on the player's thread, which tells its end.
    static void ausgelaufen(void *nutzer)
    {
        auto *d = static_cast<daten *>(nutzer);
        if (!d->ausgespielt)
            return;
        std::lock_guard l(d->m);
        if (d->faden)
            d->faden->auftrag([d = d->shared_from_this(), n = d->stromNummer.load()] { d->auslaufen(n); });
    }

    void melden(const QString &text)
    {
        std::lock_guard l(m);
        if (an)
            Q_EMIT an->gescheitert(text);
    }

    // Sound `nummer` plays no more; told when it was not stopped from outside. A later sound
    // asked for meanwhile is not the one that ended.
    void enden(quint64 nummer, bool sagen)
    {
        std::lock_guard l(m);
        if (nummer != gezaehlt)
            return;
        spielt = false;
        if (an && sagen)
            Q_EMIT an->geendet(nummer);
    }

    void schliessen()
    {
        Pa_AbortStream(strom);
        Pa_CloseStream(strom);
        strom = nullptr;
        ton.reset();
    }

    // On the thread: the wish of the moment, if the caller's jobs have not taken it yet.
    void erfuellen()
    {
        std::unique_lock l(m);
        if (!wunsch)
            return;
        wunschton w = std::move(*wunsch);
        wunsch.reset();
        imAufruf = uhr::now();
        l.unlock();
        umschalten(w);
        l.lock();
        imAufruf.reset();
    }

    void auslaufen(quint64 nummer)
    {
        if (!strom || stromNummer != nummer)
            return; // a later sound or a stop closed it already
        if (std::unique_lock sperre = portaudioSperren(sperrgeduld))
            schliessen();
        enden(nummer, true);
    }

    // On the thread: stops what plays and starts `neu`; a failure is told.
    void umschalten(wunschton &w)
    {
        const quint64 nummer = w.nummer;
        std::shared_ptr<const klang> neu = std::move(w.ton);
        const bool abspielbar = neu && !neu->samples.empty();
        std::unique_lock sperre = portaudioSperren(sperrgeduld);
        if (!sperre) {
            enden(nummer, !w.anhalten);
            if (abspielbar)
                melden(QStringLiteral("Keine Wiedergabe: das Audiosystem antwortet nicht."));
            return;
        }
        if (strom)
            schliessen();
        if (!abspielbar) {
            enden(nummer, !w.anhalten); // an empty sound has ended at once
            return;
        }
        if (const QString text = starten(nummer, std::move(neu)); !text.isEmpty()) {
            enden(nummer, true);
            melden(text);
        }
    }

    QString starten(quint64 nummer, std::shared_ptr<const klang> neu)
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
        ausgespielt = false;
        PaStream *s = nullptr;
        PaError e = Pa_OpenStream(&s, nullptr, &aus, abtastrate, paFramesPerBufferUnspecified, paClipOff, &daten::weiter, this);
        if (e == paNoError) {
            stromNummer = nummer;
            e = Pa_SetStreamFinishedCallback(s, &daten::ausgelaufen);
            if (e == paNoError)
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

    // The thread's last job: the library is let go where it was taken.
    void schlussmachen()
    {
        if (!strom && !initialisiert)
            return;
        std::lock_guard sperre(portaudioSperre());
        if (strom)
            schliessen();
        if (initialisiert)
            Pa_Terminate();
    }
};

abspieler::abspieler(QObject *eltern) : QObject(eltern), d(std::make_shared<daten>())
{
    std::lock_guard l(d->m);
    d->an = this;
    d->faden = &faden;
}

abspieler::~abspieler()
{
    {
        std::lock_guard l(d->m);
        d->an = nullptr;
        d->faden = nullptr;
        d->wunsch.reset();
    }
    faden.auftrag([d = d] { d->schlussmachen(); });
    // Stuck in the library, the thread ends when the sound server answers again, or with the
    // process; the player's state it shares stays with it.
    basis::auftragsfaden *const f[] = {&faden};
    basis::auftragsfaden::beendenOderLassen(f, uhr::now() + geduld + sperrgeduld,
                                     QStringLiteral("Das Audiosystem antwortet nicht; Klangmal wartet nicht länger auf die Wiedergabe."));
}

quint64 abspieler::abspielen(std::shared_ptr<const klang> ton)
{
    std::unique_lock l(d->m);
    const quint64 nummer = ++d->gezaehlt;
    if (d->imAufruf && uhr::now() - *d->imAufruf > geduld) {
        d->spielt = false;
        l.unlock();
        Q_EMIT gescheitert(QStringLiteral("Keine Wiedergabe: das Audiosystem antwortet nicht; die vorige Wiedergabe hängt und "
                                          "bleibt sich selbst überlassen."));
        Q_EMIT geendet(nummer);
        return nummer;
    }
    d->spielt = ton && !ton->samples.empty();
    d->wunsch = daten::wunschton{nummer, std::move(ton), false};
    l.unlock();
    faden.auftrag([d = d] { d->erfuellen(); });
    return nummer;
}

void abspieler::anhalten()
{
    {
        std::lock_guard l(d->m);
        if (!d->spielt && !d->imAufruf)
            return;
        d->spielt = false;
        d->wunsch = daten::wunschton{++d->gezaehlt, nullptr, true};
    }
    faden.auftrag([d = d] { d->erfuellen(); });
}

bool abspieler::spielt() const
{
    return d->spielt;
}

} // namespace ton
