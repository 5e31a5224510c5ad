#pragma once

#include "basis/ergebnis.h"

#include <memory>

struct klang;

// Plays sounds on the default output device without blocking the caller. Starting a sound stops
// the one still playing. Owns its stream; the destructor stops and waits.
class abspieler
{
public:
    abspieler();
    ~abspieler();
    abspieler(const abspieler &) = delete;
    abspieler &operator=(const abspieler &) = delete;

    // A failure (no output device, the library does not start) comes back; nothing plays then.
    ergebnis<void> abspielen(std::shared_ptr<const klang> ton);
    void anhalten();
    bool spielt() const;

private:
    struct daten;
    std::unique_ptr<daten> d;
};
