#pragma once

#include <QSaveFile>

namespace basis {

// Puts a QSaveFile's file in place, or leaves the old one. The last buffered bytes are written
// first, on their own: commit does not fail when they find no room on a full disk, and would put
// an empty or cut file in place of the old one. On failure the file's error tells why, and the
// QSaveFile discards its temporary file when it goes.
inline bool festschreiben(QSaveFile &datei)
{
    return datei.flush() && datei.commit();
}

} // namespace basis
