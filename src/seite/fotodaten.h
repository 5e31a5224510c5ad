#pragma once

#include "seite/seite.h"

#include <QByteArrayView>
#include <QSize>
#include <QString>

#include <cstddef>
#include <functional>

namespace seite {

// The largest picture the page ever shows: its canvas is 0.7 × the browser window wide (5376 on
// an 8K screen) and never taller than 16000 rows. A format the browser cannot draw is re-encoded
// no larger than this.
inline constexpr QSize seitenHoechstgroesse{5376, 16000};

// Where a photo's data URL goes: its head ("data:", the media type, ";base64,") as text, then its
// bytes, to be written as Base64, in pieces of a multiple of 3 bytes but the last. Each returns
// false when the page takes no more.
struct fotodatenziel
{
    std::function<bool(QByteArrayView)> text;
    std::function<bool(QByteArrayView)> bytes;
};

// Writes photo `nummer`'s data URL to `ziel`, piece by piece. The bytes come from the photo's
// file, read again and checked to be the file as it was opened. Fails with a sentence naming the
// photo when its data cannot be written; a refused write ends it as a success: the writer's
// device tells of it.
basis::ergebnis<void> fotodatenSchreiben(const seitenfoto &f, std::size_t nummer, const fotodatenziel &ziel);
// The same as text through `schreiben`, the Base64 made here.
basis::ergebnis<void> fotodatenSchreiben(const seitenfoto &f, std::size_t nummer, const std::function<bool(QByteArrayView)> &schreiben);

} // namespace seite
