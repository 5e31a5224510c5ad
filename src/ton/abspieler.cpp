#include "ton/abspieler.h"

#include "ton/audiosystem.h"
#include "ton/klang.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace {

// The window calls in here: it waits for the library no longer than this.
constexpr std::chrono::milliseconds geduld{250};

} // namespace

struct abspieler::daten
{
    bool initialisiert = false; // on the first sound, not at construction, which the window does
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
        return ab + n >= s.size() ? paComplete : paContinue;
    }

    void schliessen()
    {
        Pa_AbortStream(strom);
        Pa_CloseStream(strom);
        strom = nullptr;
        ton.reset();
    }
};

abspieler::abspieler() : d(std::make_unique<daten>()) {}

abspieler::~abspieler()
{
    if (!d->strom && !d->initialisiert)
        return;
    std::lock_guard sperre(portaudioSperre());
    if (d->strom)
        d->schliessen();
    if (d->initialisiert)
        Pa_Terminate();
}

ergebnis<void> abspieler::abspielen(std::shared_ptr<const klang> ton)
{
    std::unique_lock sperre = portaudioSperren(geduld);
    if (!sperre)
        return fehlschlagen(QStringLiteral("Keine Wiedergabe: das Audiosystem antwortet nicht."));
    if (d->strom)
        d->schliessen();
    if (!ton || ton->samples.empty())
        return {};
    if (!d->initialisiert) {
        const PaError e = portaudioStarten();
        if (e != paNoError)
            return fehlschlagen(QStringLiteral("Keine Wiedergabe: die Audiobibliothek lässt sich nicht starten (%1).")
                                    .arg(QString::fromUtf8(Pa_GetErrorText(e))));
        d->initialisiert = true;
    }
    PaStreamParameters aus{};
    aus.device = Pa_GetDefaultOutputDevice();
    if (aus.device == paNoDevice)
        return fehlschlagen(QStringLiteral("Keine Wiedergabe: es gibt kein Ausgabegerät."));
    aus.channelCount = 1;
    aus.sampleFormat = paInt16;
    // A tenth of a second before the sound starts goes unnoticed after a key press, and the larger
    // buffer keeps a busy system from tearing holes into the sound.
    aus.suggestedLatency = std::max(0.1, Pa_GetDeviceInfo(aus.device)->defaultHighOutputLatency);
    d->ton = std::move(ton);
    d->stelle = 0;
    PaStream *s = nullptr;
    PaError e = Pa_OpenStream(&s, nullptr, &aus, abtastrate, paFramesPerBufferUnspecified, paClipOff,
                              &daten::weiter, d.get());
    if (e == paNoError) {
        e = Pa_StartStream(s);
        if (e != paNoError)
            Pa_CloseStream(s);
    }
    if (e != paNoError) {
        d->ton.reset();
        return fehlschlagen(QStringLiteral("Keine Wiedergabe: das Ausgabegerät lässt sich nicht öffnen (%1).")
                                .arg(QString::fromUtf8(Pa_GetErrorText(e))));
    }
    d->strom = s;
    return {};
}

void abspieler::anhalten()
{
    if (!d->strom)
        return;
    std::unique_lock sperre = portaudioSperren(geduld);
    if (sperre)
        d->schliessen();
}

bool abspieler::spielt() const
{
    return d->strom && Pa_IsStreamActive(d->strom) == 1;
}
