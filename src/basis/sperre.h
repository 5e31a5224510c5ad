#pragma once

#include <QString>

#include <chrono>
#include <memory>

class QLockFile;

namespace basis {

// The lock of a running session on something of its own (its recovery journal, the store of its
// photos), and how a later start tells that the session is gone. QLockFile alone keeps a lock for
// ever when its file is empty or unreadable (what a power cut leaves) or names another computer
// (a shared home folder); here such a lock counts as left behind once it is old enough. A session
// that runs refreshes its journal's lock every minute (auffrischen), so that another computer
// sees it alive.
namespace sperre {

enum class stand {
    genommen,   // ours now: no session held it, or its session is gone
    gehalten,   // a running session holds it
    unmoeglich, // no lock can be made there (a full disk, no rights)
};

// Tries to take the lock at `pfad`; `ergebnis` holds it when taken. A lock naming another
// computer is taken only when `andereRechner` and it was not refreshed for `verlassenNach`.
stand uebernehmen(const QString &pfad, std::shared_ptr<QLockFile> &ergebnis, bool andereRechner = true);

// Marks the lock at `pfad`, held by this process, as still held.
void auffrischen(const QString &pfad);

inline constexpr std::chrono::seconds auffrischIntervall{60};
inline constexpr std::chrono::minutes verlassenNach{10};
// An empty or unreadable lock file this old was not just being written by a starting session.
inline constexpr std::chrono::seconds unlesbarNach{10};

} // namespace sperre

} // namespace basis
