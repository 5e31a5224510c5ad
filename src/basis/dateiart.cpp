/*
 * Sorts a path by what it names; QFileInfo follows links, so a dangling link counts as fehlt.
 */
#include "basis/dateiart.h"

#include <QFileInfo>

namespace basis {

dateiart dateiartVon(const QString &pfad)
{
    const QFileInfo info(pfad);
    if (!info.exists())
        return dateiart::fehlt;
    if (info.isDir())
        return dateiart::ordner;
    if (!info.isFile())
        return dateiart::besondere;
    return dateiart::gewoehnlich;
}

} // namespace basis
