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
    qint64 grenzeMs = 0; // where the capture ends by itself
    // Ten seconds before the limit as the text names it: the warning appears at „1:50“.
    bool warnung() const { return ms >= (grenzeMs + 500) / 1000 * 1000 - warnungVorherMs; }
    QString zeit() const; // "m:ss"; from the warning on "m:ss – endet bei m:ss" of the limit

    static constexpr qint64 warnungVorherMs = 10000;
};

// The notice when a recording ran to its limit: „Aufnahme nach 2 Minuten beendet“.
QString grenzeErreichtText(qint64 grenzeMs);

} // namespace modell
