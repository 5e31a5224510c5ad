/*
 * Passes each write to the file, adds the accepted bytes to a checksum and starts the disk
 * writeback whenever `abschnitt` new bytes have gathered.
 */
#include "seite/dateistrom.h"

#include "basis/plattform.h"

#include <QFileDevice>

namespace seite {

dateistrom::dateistrom(QFileDevice &datei, qint64 a) : d(datei), abschnitt(a)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 dateistrom::writeData(const char *daten, qint64 n)
{
    const qint64 genommen = d.write(daten, n);
    if (genommen < 0) {
        setErrorString(d.errorString());
        return -1;
    }
    // The file may accept fewer than n bytes; only those count.
    summe.hinzu(QByteArrayView(daten, genommen));
    geschrieben += genommen;
    // If the flush fails, `angestossen` stays put and the next write tries again.
    if (geschrieben - angestossen >= abschnitt && d.flush()) {
        // Only starts the writeback; a failure here shows again at the final sync.
        basis::plattform::rueckschreibenAnstossen(d.handle(), angestossen, geschrieben - angestossen);
        angestossen = geschrieben;
    }
    return genommen;
}

} // namespace seite
