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

class kindabbruch;

// The recording worker of one point. Captures from the default input device while `schalter`
// is on (at most `grenze` buffers), then publishes the normalised sound and, last, the MP3 as a
// data URL. The GUI thread reads the results through the accessors: each is either complete or absent.
// Workers come from an `aufnahmestelle`, which runs them on threads it owns.
class aufnahme : public std::enable_shared_from_this<aufnahme>
{
public:
    struct einstellungen
    {
        QString konverter;                               // empty: "ffmpeg" on the search path
        int grenze = 2584;                               // buffers of 1,024 frames
        std::chrono::milliseconds konverterFrist{60000}; // a hanging converter is killed after this
        std::chrono::milliseconds audioGeduld = audioFrist; // an audio system busy longer: no recording
    };

    // When the stages of one run happened; complete once fertig() is true.
    struct zeitpunkte
    {
        using uhr = std::chrono::steady_clock;
        uhr::time_point gestartet;    // start() was called
        uhr::time_point stromLaeuft;  // the input stream was running
        uhr::time_point ersterPuffer; // the first read returned
        uhr::time_point aufnahmeEnde; // the capture loop was left
        uhr::time_point normalisiert; // normalizedsound was published
        uhr::time_point ende;         // the run was over
        int puffer = 0;               // buffers captured
    };

    ~aufnahme();

    std::atomic<bool> schalter{false};

    // Starts capturing on a thread of the worker's `aufnahmestelle`; a second call does nothing.
    // The thread holds the worker alive until it ends, so a point that is removed may simply drop
    // it. Once the stelle has closed, the worker ends at once without a recording.
    void start();

    std::shared_ptr<const klang> normalizedsound() const;
    std::shared_ptr<const QByteArray> dataurl() const;
    bool fertig() const;                                  // the run has ended (with or without results)
    bool abwarten(std::chrono::milliseconds frist) const; // blocks until fertig(), at most `frist`; true once it is
    bool aufnahmeFehlgeschlagen() const; // the capture itself failed or never began: there will be no sound at all
    zeitpunkte messung() const;

private:
    friend class aufnahmestelle;
    // Hands the worker to a thread; false when none can be had any more.
    using starter = std::function<bool(std::shared_ptr<aufnahme>)>;

    aufnahme(einstellungen e, starter s, std::shared_ptr<kindabbruch> abbruch);
    static void lauf(std::shared_ptr<aufnahme> selbst);
    void run();
    void beenden();

    struct daten;
    std::unique_ptr<daten> d;
};
