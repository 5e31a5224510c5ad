#pragma once

#include "basis/auftragsfaden.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace ton {

struct klang;

// Plays sounds on the default output device. Every call into the sound library happens on the
// player's own thread, so the caller never waits for it: a sound server that stops answering
// holds up that thread alone. Starting a sound stops the one still playing. The player owns its
// thread and stream; the destructor stops them and ends the thread, or, when the sound library
// holds it longer than a moment, lets it go.
class abspieler : public QObject
{
    Q_OBJECT
public:
    explicit abspieler(QObject *eltern = nullptr);
    ~abspieler() override;

    // Returns at once with the sound's number, which geendet names. While the sound library holds
    // the thread with the sound before (longer than `geduld`), nothing new plays: the stuck stream
    // is left to the thread, and gescheitert says so.
    quint64 abspielen(std::shared_ptr<const klang> ton);
    void anhalten();
    bool spielt() const; // a sound was asked for and has not ended

    static constexpr std::chrono::milliseconds geduld{1000};

Q_SIGNALS:
    // Emitted on the player's thread, or on the caller's inside abspielen: connected queued with
    // a context object, they reach that object's thread after the call has returned. Never
    // emitted once the player is being destroyed.
    void gescheitert(const QString &satz); // no output device, the library does not start, the server does not answer
    // Sound `nummer` stopped on its own: it played to its end (told once its last buffer is with
    // the device, within the output latency of being heard; an empty sound at once) or could
    // not play. One stopped by anhalten or by the next sound is not told.
    void geendet(quint64 nummer);

private:
    struct daten;
    std::shared_ptr<daten> d; // shared with the thread, which may outlive the player
    basis::auftragsfaden faden; // last: every call into the sound library
};

} // namespace ton
