#pragma once

#include <QString>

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

// The short test recording at start: one buffer, discarded. Failures are told on stderr only.
void probeaufnahme();
