#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

// A normalised recording: signed 16-bit mono samples at 22,050 Hz.
struct klang
{
    static constexpr int rate = 22050;
    std::vector<qint16> samples;
};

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

    static std::shared_ptr<aufnahme> neu(einstellungen e);
    ~aufnahme();

    std::atomic<bool> schalter{false};

    // Starts capturing on a thread of its own. The thread holds the worker alive until it ends,
    // so a point that is removed may simply drop it.
    void start();

    std::shared_ptr<const klang> normalizedsound() const;
    std::shared_ptr<const QByteArray> dataurl() const;
    bool fertig() const;           // the thread has finished (with or without results)
    bool aufnahmeFehlgeschlagen() const; // the capture itself failed: there will be no sound at all

private:
    explicit aufnahme(einstellungen e);
    struct daten;
    std::unique_ptr<daten> d;
};
