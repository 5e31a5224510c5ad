#pragma once

#include <QString>

namespace basis {

// What a path names, for one who wants to read it as a file. A device, a pipe or a socket would be
// read without end, so only a regular file is read.
enum class dateiart {
    gewoehnlich, // a regular file (or a link to one)
    fehlt,       // nothing there
    ordner,
    besondere,   // a device, a pipe, a socket
};

dateiart dateiartVon(const QString &pfad);

} // namespace basis
