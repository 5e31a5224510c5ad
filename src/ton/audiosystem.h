#pragma once

#include "ton/klang.h"

#include <QString>

#include <QtGlobal>

#include <memory>
#include <mutex>

// PortAudio stays initialised for the program's whole life: initialising is not thread-safe and
// can take long, and speech right after a key press must not be lost. Workers then initialise
// cheaply on top of this (PortAudio counts) and open their own streams.
// The initialising runs on a thread the object owns, which also shuts the library down at the
// end: a sound server that accepts a connection and never answers holds it up for most of a
// minute, and the window must not wait for that.
class audiosystem
{
public:
    audiosystem();  // returns at once
    ~audiosystem(); // waits for the initialising and for a test recording still running
    audiosystem(const audiosystem &) = delete;
    audiosystem &operator=(const audiosystem &) = delete;
    bool bereit() const;    // waits until initialising has ended; true if it worked
    QString fehler() const; // likewise; why it did not work

private:
    struct daten;
    std::unique_ptr<daten> d;
};

// PortAudio's initialise, terminate, open and close change lists it shares between threads without
// locks of its own: every caller holds this mutex around them. Reading an open stream needs none.
// The GUI thread only ever tries it for a moment, since initialising may hold it for long.
std::timed_mutex &portaudioSperre();

// Pa_Initialize, with the diagnostics that ALSA and JACK print for every card and server they
// fail to find turned off first: our own line says what went wrong. Call it holding the mutex.
int portaudioStarten();

// One capture from the default input device: signed 16-bit mono at 22,050 Hz, read in blocking
// buffers of 1,024 frames. The constructor initialises the library and opens and starts the
// stream; the destructor stops and closes it and shuts the library down again.
class eingabestrom
{
public:
    eingabestrom();
    ~eingabestrom();
    eingabestrom(const eingabestrom &) = delete;
    eingabestrom &operator=(const eingabestrom &) = delete;

    bool offen() const { return strom != nullptr; }
    QString fehler() const { return text; } // why it did not open or the last read failed

    // Blocks until one buffer of `pufferFrames` samples has arrived. An overflow (the samples came
    // too late to be read in time) still delivers a full buffer and counts as success.
    bool lesen(qint16 *puffer);

private:
    bool initialisiert = false;
    void *strom = nullptr;
    QString text;
};

// The short test recording at start: one buffer, discarded. It runs on a thread of its own, and
// the caller waits for it only briefly, so that an audio system that hangs cannot freeze the
// window. A failure is told on stderr in one line, whenever it comes.
void probeaufnahme();

// The same test recording, returning why it failed (empty when it worked), without printing.
QString probeaufnahmeFehler();
