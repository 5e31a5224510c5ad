#pragma once

#include <QString>
#include <QtGlobal>

namespace modell {

// What the window shows beside the point being recorded: how long the key has been held and the
// level of the samples being captured. The session renews it while the key is held.
struct aufnahmeanzeige
{
    quint64 punkt = 0;  // kennung of the point being recorded
    qint64 ms = 0;      // since the press
    double pegel = 0;   // peak of the buffer captured last, 0 … 1
    bool warnung() const { return ms >= warnungAbMs; }
    QString zeit() const; // "m:ss"; from the warning on "m:ss – endet bei 2:00"

    static constexpr qint64 warnungAbMs = 110000; // 1:50, ten seconds before the limit
};

} // namespace modell
