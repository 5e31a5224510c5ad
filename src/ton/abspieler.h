#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace ton {

struct klang;

// Plays sounds on the default output device. Every call into the sound library happens on the
// player's own thread, so the caller never waits for it: a sound server that stops answering
// holds up that thread alone. Starting a sound stops the one still playing. The player owns its
// thread and stream; the destructor stops them and joins the thread, or, when the sound library
// holds it longer than a moment, leaves it to end on its own.
class abspieler
{
public:
    // `gescheitert` hears of every failure (no output device, the library does not start, the
    // sound server does not answer) as a German sentence, on the player's thread or the caller's.
    explicit abspieler(std::function<void(const QString &)> gescheitert = {});
    ~abspieler();
    abspieler(const abspieler &) = delete;
    abspieler &operator=(const abspieler &) = delete;

    // Returns at once. While the sound library holds the thread with the sound before (longer
    // than `geduld`), nothing new plays: the stuck stream is left to the thread, and `gescheitert`
    // says so.
    void abspielen(std::shared_ptr<const klang> ton);
    void anhalten();
    bool spielt() const; // a sound was asked for and has not ended

    static constexpr std::chrono::milliseconds geduld{1000};

private:
    struct daten;
    std::shared_ptr<daten> d; // shared with the thread, which may outlive the player
    std::thread faden;        // joined by the destructor, or left to the library that holds it
};

} // namespace ton
