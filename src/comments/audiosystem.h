#pragma once

#include <QString>

#include <QtGlobal>

#include <mutex>

// PortAudio stays initialised for the program's whole life from the GUI thread: initialising is
// not thread-safe and can take long, and speech right after a key press must not be lost.
// Workers then initialise cheaply on top of this (PortAudio counts) and open their own streams.
class audiosystem
{
public:
    audiosystem();
    ~audiosystem();
    audiosystem(const audiosystem &) = delete;
    audiosystem &operator=(const audiosystem &) = delete;
    bool bereit() const { return ok; }
    QString fehler() const { return text; }

private:
    bool ok = false;
    QString text;
};

// The capture settings of every recording.
inline constexpr int abtastrate = 22050;
inline constexpr int pufferFrames = 1024;

// PortAudio's initialise, terminate, open and close change lists it shares between threads without
// locks of its own: every caller holds this mutex around them. Reading an open stream needs none.
std::mutex &portaudioSperre();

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

// The short test recording at start: one buffer, discarded. Failures are told on stderr only.
void probeaufnahme();

// The same test recording, returning why it failed (empty when it worked), without printing.
QString probeaufnahmeFehler();

// Writes one line "Klangmal: <text>" to stderr in a single call, so that threads do not mix lines.
void fehlerMelden(const QString &text);
