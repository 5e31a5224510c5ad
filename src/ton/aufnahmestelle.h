#pragma once

#include "ton/aufnahme.h"

#include <QFuture>

#include <chrono>
#include <functional>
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

    // A recording of an earlier session, kept as MP3 (or as samples when its encoding had failed),
    // brought back on a thread of this object: the MP3 becomes its data URL at once, and the
    // converter decodes it into the sound that w plays. Started already.
    std::shared_ptr<aufnahme> wiederhergestellt(QByteArray mp3, QByteArray pcm);

    // A recording of a page opened again: finished at once with the MP3 as its data URL, byte for
    // byte. Its sound is decoded only at the first aufnahme::klangAnfordern (key w), so that a page
    // of many long comments is not held as samples besides.
    std::shared_ptr<aufnahme> seitenaufnahme(const QByteArray &mp3);

    // Called on a worker's thread at each of its stages, for every worker handed out from here
    // on; an owner on another thread hands the call over to its own. Set it before the first
    // worker starts.
    using beobachter = std::function<void(const std::shared_ptr<aufnahme> &, aufnahme::stufe)>;
    void beobachten(beobachter b);

    // The short test recording at start: one buffer, discarded, on a thread of this object;
    // nobody waits for it, so an audio system that hangs cannot freeze the window. A failure is
    // told on stderr in one line, whenever it comes. The future holds the reason, empty when it
    // worked; it is cancelled when the station was closed before it could start.
    QFuture<QString> probeaufnahme();

    // The window closes: every capture ends at its next buffer; encodings go on.
    void alleStoppen();

    // What the destructor does, for an owner that needs everything ended before it goes on:
    // captures stop, converters are killed, every thread is joined, and no worker starts after.
    void beenden();

private:
    struct daten;
    std::shared_ptr<daten> d;
};
