#pragma once

#include "ton/aufnahme.h"

#include <QFuture>
#include <QObject>

#include <chrono>
#include <memory>

namespace ton {

// Hands out the recording workers of one working window and owns every thread they run on, and
// the test recording's. Its destructor ends them all: captures stop at their next buffer,
// converters still running are killed, and every thread is joined (but one the sound library
// holds, see beenden). Workers may outlive it.
class aufnahmestelle : public QObject
{
    Q_OBJECT
public:
    explicit aufnahmestelle(aufnahme::einstellungen vorgabe = {}, QObject *eltern = nullptr);
    ~aufnahmestelle() override;

    std::shared_ptr<aufnahme> neu(); // with the settings given at construction
    std::shared_ptr<aufnahme> neu(aufnahme::einstellungen e);

    // A recording of an earlier session, kept as MP3 (or as samples when its encoding had failed),
    // brought back on a thread of this object: the MP3 is its recording at once, and the converter
    // decodes it into the sound that w plays. Started already.
    std::shared_ptr<aufnahme> wiederhergestellt(QByteArray mp3, QByteArray pcm);

    // A recording of a page opened again: finished at once with the page's MP3, byte for byte. Its sound is decoded only at the first aufnahme::klangAnfordern (key w), so that a page
    // of many long comments is not held as samples besides.
    std::shared_ptr<aufnahme> seitenaufnahme(const QByteArray &mp3);

    // The short test recording at start: one buffer, discarded, on a thread of this object;
    // nobody waits for it, so an audio system that hangs cannot freeze the window. A failure is
    // told on stderr in one line, whenever it comes. The future holds its result; it is
    // cancelled when the station was closed before it could start.
    QFuture<basis::ergebnis<void>> probeaufnahme();

    // The window closes: every capture ends at its next buffer; encodings go on.
    void alleStoppen();

    // What the destructor does, for an owner that needs everything ended before it goes on:
    // captures stop, converters are killed, every thread is joined, and no worker starts after.
    // A thread still inside the sound library after `haengtNach` (a server that stopped
    // answering) is detached instead, deliberately: nothing can interrupt it.
    void beenden();
    static constexpr std::chrono::milliseconds haengtNach{3000};

Q_SIGNALS:
    // Each stage of every worker handed out from here, emitted on the worker's thread: connected
    // with a context object, the report reaches that object's thread. Never emitted once the
    // station has ended.
    void gemeldet(const std::shared_ptr<aufnahme> &a, aufnahme::stufe st);

private:
    struct daten;
    std::shared_ptr<daten> d;
};

} // namespace ton
