#pragma once

#include <QString>

namespace start {

// First start on Windows without a converter: asks where ffmpeg.exe lives and remembers the
// answer in the path file in `ordner` (made when missing); it takes effect at the next start.
// Returns the program's exit status: 0, or 1 when the answer could not be stored.
int ersteinrichtungAusfuehren(const QString &ordner);

} // namespace start
