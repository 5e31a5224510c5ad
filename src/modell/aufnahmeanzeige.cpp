#include "modell/aufnahmeanzeige.h"

namespace modell {

QString aufnahmeanzeige::zeit() const
{
    const qint64 s = ms / 1000;
    const QString text = QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return warnung() ? text + QStringLiteral(" – endet bei 2:00") : text;
}

} // namespace modell
