/*
 * Turns a byte count into German text, choosing the unit by the rounded number.
 */
#include "basis/groessentext.h"

#include <cmath>

namespace basis {

QString groesseText(qint64 bytes)
{
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 Byte") : QStringLiteral("%1 Bytes").arg(bytes);
    // The unit follows the number as shown: 999,600 bytes are „1,0 MB“, not „1000 kB“.
    if ((bytes + 500) / 1000 < 1000)
        return QStringLiteral("%1 kB").arg((bytes + 500) / 1000);
    double wert = double(bytes) / 1e6;
    const char *einheit = " MB";
    for (const char *groesser : {" GB", " TB"}) {
        // 999,600,000 bytes round to 1000 MB and so become „1,0 GB“.
        if (std::round(wert) < 1000)
            break;
        wert /= 1000;
        einheit = groesser;
    }
    // 99.96 MB would round to 100.0, so it loses the tenth: „100 MB“.
    if (std::round(wert * 10) < 1000)
        return QString::number(wert, 'f', 1).replace(u'.', u',') + QLatin1String(einheit);
    return QString::number(wert, 'f', 0) + QLatin1String(einheit);
}

} // namespace basis
