#pragma once

#include "basis/ergebnis.h"
#include "ton/klang.h"

#include <QString>

#include <QtGlobal>

#include <atomic>

#include <chrono>
#include <memory>
#include <mutex>

namespace ton {

// PortAudio stays initialised for the program's whole life: initialising is not thread-safe and
// can take long, and speech right after a key press must not be lost. Workers then initialise
// cheaply on top of this (PortAudio counts) and open their own streams.
// The initialising runs on a thread the object owns, which also shuts the library down at the
// end: a sound server that accepts a connection and never answers holds it up for most of a
// minute, and the window must not wait for that.
class audiosystem
{
public:
    audiosystem();  // returns at once, as soon as its thread has taken the library for initialising
    ~audiosystem(); // shuts the library down; waits for the initialising, however long it takes
    audiosystem(const audiosystem &) = delete;
    audiosystem &operator=(const audiosystem &) = delete;
    bool bereit() const;    // waits until initialising has ended; true if it worked
    QString fehler() const; // likewise; why it did not work

    // Shuts the library down and joins the thread, waiting at most `frist`. False when the
    // initialising is still held up by a sound server that does not answer: the thread cannot be
    // interrupted then, and only the end of the process ends it.
    bool beenden(std::chrono::milliseconds frist);

private:
    struct daten;
    std::unique_ptr<daten> d;
};

// PortAudio's initialise, terminate, open and close change lists it shares between threads without
// locks of its own: every caller holds this mutex around them. Reading an open stream needs none.
// The GUI thread only ever tries it for a moment, since initialising may hold it for long.
std::timed_mutex &portaudioSperre();
// The mutex taken within `geduld`, the one way to wait for it with a deadline; not owned when
// another thread held it longer.
std::unique_lock<std::timed_mutex> portaudioSperren(std::chrono::milliseconds geduld);

// Pa_Initialize, with the diagnostics that ALSA and JACK print for every card and server they
// fail to find turned off first: our own line says what went wrong. Call it holding the mutex.
int portaudioStarten();

// How long a recording waits for the library when another thread holds it: only the initialising
// at start holds it for more than a moment, and then because the sound server does not answer.
inline constexpr std::chrono::milliseconds audioFrist{3000};

// One capture from the default input device: signed 16-bit mono at 22,050 Hz, read in blocking
// buffers of 1,024 frames. The constructor initialises the library and opens and starts the
// stream; the destructor stops and closes it and shuts the library down again. When the library
// stays busy for `geduld`, the stream does not open.
class eingabestrom
{
public:
    explicit eingabestrom(std::chrono::milliseconds geduld = audioFrist);
    ~eingabestrom();
    eingabestrom(const eingabestrom &) = delete;
    eingabestrom &operator=(const eingabestrom &) = delete;

    bool offen() const { return strom != nullptr; }
    QString fehler() const { return text; } // why it did not open or the last read failed

    enum class gelesen {
        ja,          // a full buffer
        fehler,      // the read failed: fehler() says why
        // Nothing came for `stockfrist`, or, once `weiter` went off, for a moment: the sound
        // server stopped answering (fehler() says so).
        stockt,
    };
    // Waits for one buffer of `pufferFrames` samples, without handing the thread to the library
    // (a stopped sound server would keep a blocking read for ever). An overflow (the samples came
    // too late to be read in time) still delivers a full buffer and counts as success. A stream
    // that stuck may hang when it is closed: its owner closes it where that can wait.
    gelesen lesen(qint16 *puffer, const std::atomic<bool> &weiter, std::chrono::milliseconds stockfrist);

private:
    bool initialisiert = false;
    void *strom = nullptr;
    QString text;
};

// The test recording: one buffer, discarded. The start runs it on a thread of the window's
// aufnahmestelle.
basis::ergebnis<void> probeaufnehmen(std::chrono::milliseconds geduld = audioFrist);

} // namespace ton
