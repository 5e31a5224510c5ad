#include "seite/dateistrom.h"

#include <QFileDevice>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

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
    geschrieben += genommen;
#ifdef Q_OS_LINUX
    if (geschrieben - angestossen >= abschnitt && d.flush()) {
        // Only starts the writeback; a failure here shows again at the final sync.
        ::sync_file_range(d.handle(), angestossen, geschrieben - angestossen, SYNC_FILE_RANGE_WRITE);
        angestossen = geschrieben;
    }
#endif
    return genommen;
}
