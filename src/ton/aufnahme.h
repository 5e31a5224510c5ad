#pragma once

#include "ton/audiosystem.h"
#include "ton/klang.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace basis {
class kindabbruch;
}

namespace ton {

// What a recording worker has left, read at one moment.
struct aufnahmestand
{
    QByteArray mp3;                   // the MP3 file; empty when the encoding failed
    std::shared_ptr<const klang> ton; // the normalised sound; null when nothing was captured
    bool fertig = true;               // the worker has ended
};

// The recording worker of one point. Captures from the default input device while `schalter`
// is on (at most `grenze` buffers), then publishes the normalised sound and, last, its MP3 file.
// The GUI thread reads the results through the accessors: each is either complete or absent.
// Workers come from an `aufnahmestelle`, which runs them on threads it owns.
class aufnahme : public std::enable_shared_from_this<aufnahme>
{
public:
    struct einstellungen
    {
        QString konverter;                               // empty: "ffmpeg" on the search path
        int grenze = 2584;                               // buffers of 1,024 frames: two minutes
        std::chrono::milliseconds konverterFrist{60000}; // a hanging converter is killed after this
        std::chrono::milliseconds audioGeduld = audioFrist; // an audio system busy longer: no recording
        // A capture that gets nothing for this long ends with what it has: the sound server
        // stopped answering.
        std::chrono::milliseconds stockFrist{3000};

        qint64 grenzeMs() const { return qint64(grenze) * pufferFrames * 1000 / abtastrate; }
    };

    // When the stages of one run happened; complete once fertig() is true.
    struct zeitpunkte
    {
        using uhr = std::chrono::steady_clock;
        uhr::time_point gestartet;    // start() was called
        uhr::time_point stromLaeuft;  // the input stream was running
        uhr::time_point ersterPuffer; // the first read returned
        uhr::time_point aufnahmeEnde; // the capture loop was left
        uhr::time_point normalisiert; // the normalised sound was published
        uhr::time_point ende;         // the run was over
        int puffer = 0;               // buffers captured
    };

    // Where a recording comes from; each kind runs its own way (lauf).
    enum class herkunft {
        aufgenommen, // captured from the input device while schalter is on
        journal,     // kept by a recovery journal: the MP3 (or samples) given, the sound decoded at once
        seite,       // a page's: the MP3 given, finished at once, the sound decoded when asked for
    };

    // What a worker reports through its stelle's signal (aufnahmestelle::gemeldet), on its own thread.
    enum class stufe {
        normalisiert, // ton() exists (or the capture failed): stumm() tells
        fertig,       // the run has ended; fertig() is true
    };

    ~aufnahme();

    std::atomic<bool> schalter{false};

    // Starts capturing on a thread of the worker's `aufnahmestelle`; a second call does nothing.
    // The thread holds the worker alive until it ends, so a point that is removed may simply drop
    // it. Once the stelle has closed, the worker ends at once without a recording.
    void start();

    std::shared_ptr<const klang> ton() const; // the normalised sound
    QByteArray mp3() const;                   // empty until it is encoded, and when that failed
    aufnahmestand stand() const;                          // the three above, read together
    bool fertig() const;                                  // the run has ended (with or without results)
    bool abwarten(std::chrono::milliseconds frist) const; // blocks until fertig(), at most `frist`; true once it is
    bool aufnahmeFehlgeschlagen() const; // the capture itself failed or never began: there will be no sound at all
    // The sentence of the last failure of its run (capture, encoding, decoding); empty without one.
    QString stoerung() const;
    // Buffers were captured and their peak stayed at or below stummGrenze (before normalising):
    // the microphone is muted or not the one spoken into.
    bool stumm() const;
    // The capture ran to its limit (einstellungen::grenze) rather than to the key's release; known
    // from stufe::normalisiert on.
    bool anGrenze() const;
    // While capturing: the peak of the buffer read last (0 … 1), from the samples being captured.
    double pegel() const;
    herkunft art() const;

    // For a recording whose sound is decoded only when it is asked for (a page's, see
    // aufnahmestelle::seitenaufnahme): starts the decoding unless it runs already. True while the
    // sound is on its way; it arrives with stufe::normalisiert through the stelle's signal. False
    // when it is there already or cannot come (decoding failed before, the stelle has closed).
    bool klangAnfordern();
    zeitpunkte messung() const;

private:
    friend class aufnahmestelle;
    // Hands the worker to a thread; false when none can be had any more.
    using starter = std::function<bool(std::shared_ptr<aufnahme>)>;
    using melder = std::function<void(const std::shared_ptr<aufnahme> &, stufe)>;

    // A recording kept as MP3 (or, when its encoding had failed, as normalised samples).
    struct vorrat
    {
        QByteArray mp3;
        QByteArray pcm; // signed 16-bit mono at abtastrate, native byte order
    };

    aufnahme(einstellungen e, starter s, melder m, std::shared_ptr<basis::kindabbruch> abbruch);
    static void lauf(std::shared_ptr<aufnahme> selbst);
    void run();
    void vorratSetzen(vorrat v); // before start: a journal's, its run brings the recording back instead of capturing
    void zurueckholen();
    void mp3Uebernehmen(const QByteArray &mp3); // instead of start: a page's, finished at once, sound on demand
    void klangDekodieren();
    void beenden();

    struct daten;
    std::unique_ptr<daten> d;
};

} // namespace ton
