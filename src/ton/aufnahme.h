#pragma once

#include "ton/klang.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

// The recording worker of one point. Captures from the default input device while `schalter`
// is on (at most `grenze` buffers), then publishes the normalised sound and, last, the MP3 as a
// data URL. The GUI thread reads the results through the accessors: each is either complete or absent.
class aufnahme : public std::enable_shared_from_this<aufnahme>
{
public:
    struct einstellungen
    {
        QString konverter;                               // empty: "ffmpeg" on the search path
        int grenze = 2584;                               // buffers of 1,024 frames
        std::chrono::milliseconds konverterFrist{60000}; // a hanging converter is killed after this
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

    static std::shared_ptr<aufnahme> neu(einstellungen e);
    ~aufnahme();

    std::atomic<bool> schalter{false};

    // Starts capturing on a thread of its own; a second call does nothing. The thread holds the
    // worker alive until it ends, so a point that is removed may simply drop it.
    void start();

    std::shared_ptr<const klang> normalizedsound() const;
    std::shared_ptr<const QByteArray> dataurl() const;
    bool fertig() const;           // the thread has finished (with or without results)
    // Blocks until the run has ended or `frist` has passed; true once it has ended. A worker that
    // was never started never ends.
    bool abwarten(std::chrono::milliseconds frist) const;
    bool aufnahmeFehlgeschlagen() const; // the capture itself failed: there will be no sound at all
    zeitpunkte messung() const;

    // For the program's end: the window closes, so every live worker stops capturing; then, before
    // main returns, wait for every worker thread (they still normalise and encode).
    static void alleStoppen();
    static void alleAbwarten();

private:
    explicit aufnahme(einstellungen e);
    static void lauf(std::shared_ptr<aufnahme> selbst);
    void run();

    struct daten;
    std::unique_ptr<daten> d;
};
