/*
 * Turns the milliseconds of a running capture and of its limit into the German texts shown during
 * and after it; both round the limit the same way, so they name the same time.
 */
#include "modell/aufnahmeanzeige.h"

#include <QStringList>

namespace modell {

namespace {

QString minutenSekunden(qint64 s)
{
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// The limit in whole seconds, as both texts name it.
qint64 grenzeSekunden(qint64 grenzeMs)
{
    // Rounds to the nearest second: 119 600 ms gives 120, hence “2:00” and “2 Minuten”.
    return (grenzeMs + 500) / 1000;
}

} // namespace

QString aufnahmeanzeige::zeit() const
{
    const QString text = minutenSekunden(ms / 1000);
    return warnung() ? text + QStringLiteral(" – endet bei ") + minutenSekunden(grenzeSekunden(grenzeMs)) : text;
}

QString grenzeErreichtText(qint64 grenzeMs)
{
    const qint64 s = grenzeSekunden(grenzeMs);
    QStringList teile;
    if (s >= 60)
        teile << (s / 60 == 1 ? QStringLiteral("1 Minute") : QStringLiteral("%1 Minuten").arg(s / 60));
    // Full minutes leave the seconds out, but a limit of 0 still gives “0 Sekunden”.
    if (s % 60 != 0 || s == 0)
        teile << (s % 60 == 1 ? QStringLiteral("1 Sekunde") : QStringLiteral("%1 Sekunden").arg(s % 60));
    return QStringLiteral("Aufnahme nach %1 beendet").arg(teile.join(QStringLiteral(" und ")));
}

} // namespace modell
