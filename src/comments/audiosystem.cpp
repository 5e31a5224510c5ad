/*
 * Starts and ends the audio library, captures from the default input device in blocking reads, and
 * reports errors on stderr. PortAudio counts initialisations, so each object here ends only the
 * one it made successfully. Constructors throw nothing on a PortAudio error: they leave a text
 * behind and a state that the caller must query before going on.
 */
#include "comments/audiosystem.h"

#include <portaudio.h>

#include <cstdio>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QString paText(PaError e)
{
    return QString::fromUtf8(Pa_GetErrorText(e));
}

// Initialising probes every ALSA card and JACK server the system knows of; where there are none,
// the libraries write pages of warnings to stderr. Our own line says what went wrong instead.
PaError stillInitialisieren()
{
#ifdef Q_OS_UNIX
    // Text still buffered must go out before descriptor 2 points to /dev/null, or it would be
    // lost. The redirection holds for the whole process, so what other threads write to stderr
    // meanwhile vanishes too. If either descriptor cannot be had, initialising goes ahead
    // unsilenced.
    std::fflush(stderr);
    const int alt = dup(STDERR_FILENO);
    const int leer = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (alt >= 0 && leer >= 0)
        dup2(leer, STDERR_FILENO);
    const PaError e = Pa_Initialize();
    if (alt >= 0 && leer >= 0)
        dup2(alt, STDERR_FILENO);
    if (leer >= 0)
        close(leer);
    if (alt >= 0)
        close(alt);
    return e;
#else
    return Pa_Initialize();
#endif
}

} // namespace

std::mutex &portaudioSperre()
{
    // Created at the first call, which C++ makes thread-safe. It is not recursive: code holding it
    // must not call a function that locks it again.
    static std::mutex m;
    return m;
}

void fehlerMelden(const QString &text)
{
    const QByteArray zeile = "Klangmal: " + text.toUtf8() + '\n';
    std::fwrite(zeile.constData(), 1, size_t(zeile.size()), stderr);
    std::fflush(stderr);
}

audiosystem::audiosystem()
{
    std::lock_guard sperre(portaudioSperre());
    const PaError e = stillInitialisieren();
    ok = e == paNoError;
    if (!ok)
        text = QStringLiteral("Die Audiobibliothek lässt sich nicht starten (%1).").arg(paText(e));
}

audiosystem::~audiosystem()
{
    if (!ok)
        return;
    std::lock_guard sperre(portaudioSperre());
    Pa_Terminate();
}

eingabestrom::eingabestrom()
{
    std::lock_guard sperre(portaudioSperre());
    const PaError e = Pa_Initialize();
    if (e != paNoError) {
        text = QStringLiteral("Die Audiobibliothek lässt sich nicht starten (%1).").arg(paText(e));
        return;
    }
    // Set before the steps that may still fail: after an early return the object exists all the
    // same, and its destructor has to balance this initialisation.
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
    // Without a callback the stream is a blocking one, which Pa_ReadStream needs.
    PaError f = Pa_OpenStream(&s, &ein, nullptr, abtastrate, pufferFrames, paClipOff, nullptr, nullptr);
    if (f != paNoError) {
        text = QStringLiteral("Das Eingabegerät lässt sich nicht öffnen (%1).").arg(paText(f));
        return;
    }
    f = Pa_StartStream(s);
    if (f != paNoError) {
        // The member is not set yet, so the destructor would not close this stream.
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

// Call only when offen() is true, with room for pufferFrames samples; one buffer lasts about 46 ms
// (1,024 / 22,050 s).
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
    // Opened for this test alone: on return its destructor closes the device again, after the
    // error text has been copied out.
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
    const QString grund = probeaufnahmeFehler();
    if (!grund.isEmpty())
        fehlerMelden(QStringLiteral("Die Probeaufnahme schlug fehl: ") + grund);
}
