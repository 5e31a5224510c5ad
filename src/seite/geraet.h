#pragma once

#include <QIODevice>

namespace seite {

// A device may take less than it is given (a file on a disk that is filling up does); only a
// refusal, which leaves its reason on the device, ends the write.
inline bool ganzSchreiben(QIODevice &ziel, const char *daten, qint64 n)
{
    while (n > 0) {
        const qint64 genommen = ziel.write(daten, n);
        if (genommen <= 0)
            return false;
        daten += genommen;
        n -= genommen;
    }
    return true;
}

} // namespace seite
