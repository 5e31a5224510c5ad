#pragma once

#include "ton/aufnahme.h"

#include <chrono>
#include <memory>

// Hands out the recording workers of one working window and owns every thread they run on, and
// the test recording's. Its destructor ends them all: captures stop at their next buffer,
// converters still running are killed, and every thread is joined. Workers may outlive it.
class aufnahmestelle
{
public:
    explicit aufnahmestelle(aufnahme::einstellungen vorgabe = {});
    ~aufnahmestelle();
    aufnahmestelle(const aufnahmestelle &) = delete;
    aufnahmestelle &operator=(const aufnahmestelle &) = delete;

    std::shared_ptr<aufnahme> neu(); // with the settings given at construction
    std::shared_ptr<aufnahme> neu(aufnahme::einstellungen e);

    // The short test recording at start: one buffer, discarded, on a thread of this object. The
    // caller waits for it only `geduld`, so that an audio system that hangs cannot freeze the
    // window; a failure is told on stderr in one line, whenever it comes.
    void probeaufnahme(std::chrono::milliseconds geduld = std::chrono::seconds(2));

    // The window closes: every capture ends at its next buffer; encodings go on.
    void alleStoppen();

private:
    struct daten;
    std::shared_ptr<daten> d;
};
