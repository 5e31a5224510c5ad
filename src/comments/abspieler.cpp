/*
 * Plays one recorded sound at a time through PortAudio's default output device. Starting a sound
 * first ends the one before it, then hands the samples to a stream whose callback copies them out
 * on PortAudio's thread. That thread and the caller share the sample buffer and the read position,
 * so both are set before the stream starts, and the buffer is released only after the stream is
 * closed.
 */
#include "comments/abspieler.h"

#include "comments/audiosystem.h"
#include "comments/aufnahme.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cstring>

struct abspieler::daten
{
    bool initialisiert = false;
    // Stays set after the sound has run out; only anhalten closes the stream and clears it.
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
        // With 1,500 samples and 1,024 frames a call, the first call copies 1,024; the second
        // copies 476, fills 548 with silence and returns paComplete.
        const size_t n = std::min<size_t>(frames, s.size() - ab);
        std::memcpy(ziel, s.data() + ab, n * sizeof(qint16));
        std::fill(ziel + n, ziel + frames, qint16(0));
        d->stelle = ab + n;
        return ab + n >= s.size() ? paComplete : paContinue;
    }
};

abspieler::abspieler() : d(std::make_unique<daten>())
{
    std::lock_guard sperre(portaudioSperre());
    d->initialisiert = Pa_Initialize() == paNoError;
}

abspieler::~abspieler()
{
    // Before the lock, since anhalten takes the same non-recursive mutex and would deadlock under
    // it.
    anhalten();
    std::lock_guard sperre(portaudioSperre());
    if (d->initialisiert)
        Pa_Terminate();
}

void abspieler::abspielen(std::shared_ptr<const klang> ton)
{
    anhalten();
    if (!ton || ton->samples.empty())
        return;
    std::lock_guard sperre(portaudioSperre());
    if (!d->initialisiert) {
        fehlerMelden(QStringLiteral("Keine Wiedergabe: die Audiobibliothek lässt sich nicht starten."));
        return;
    }
    PaStreamParameters aus{};
    aus.device = Pa_GetDefaultOutputDevice();
    if (aus.device == paNoDevice) {
        fehlerMelden(QStringLiteral("Keine Wiedergabe: es gibt kein Ausgabegerät."));
        return;
    }
    aus.channelCount = 1;
    aus.sampleFormat = paInt16;
    // A tenth of a second before the sound starts goes unnoticed after a key press, and the larger
    // buffer keeps a busy system from tearing holes into the sound.
    aus.suggestedLatency = std::max(0.1, Pa_GetDeviceInfo(aus.device)->defaultHighOutputLatency);
    // From Pa_StartStream on the callback may run at once, so sound and position must be in place
    // by then.
    d->ton = std::move(ton);
    d->stelle = 0;
    PaStream *s = nullptr;
    PaError e = Pa_OpenStream(&s, nullptr, &aus, klang::rate, paFramesPerBufferUnspecified, paClipOff,
                              &daten::weiter, d.get());
    if (e == paNoError) {
        e = Pa_StartStream(s);
        if (e != paNoError)
            Pa_CloseStream(s);
    }
    if (e != paNoError) {
        d->ton.reset();
        fehlerMelden(QStringLiteral("Keine Wiedergabe: das Ausgabegerät lässt sich nicht öffnen (%1).")
                         .arg(QString::fromUtf8(Pa_GetErrorText(e))));
        return;
    }
    d->strom = s;
}

void abspieler::anhalten()
{
    if (!d->strom)
        return;
    std::lock_guard sperre(portaudioSperre());
    // Abort drops what is still buffered instead of playing it out.
    Pa_AbortStream(d->strom);
    Pa_CloseStream(d->strom);
    d->strom = nullptr;
    d->ton.reset();
}

bool abspieler::spielt() const
{
    // An error code from PortAudio is negative and so counts as not playing.
    return d->strom && Pa_IsStreamActive(d->strom) == 1;
}
