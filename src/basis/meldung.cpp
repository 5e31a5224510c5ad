/*
 * Writes one UTF-8 error line to stderr and flushes it at once.
 */
#include "basis/meldung.h"

#include <cstdio>

namespace basis {

void fehlerMelden(const QString &text)
{
    const QByteArray zeile = "Klangmal: " + text.toUtf8() + '\n';
    std::fwrite(zeile.constData(), 1, size_t(zeile.size()), stderr);
    std::fflush(stderr);
}

} // namespace basis
