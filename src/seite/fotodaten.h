#pragma once

#include "seite/seite.h"

#include <QByteArrayView>
#include <QSize>
#include <QString>

#include <cstddef>
#include <functional>

// The largest picture the page ever shows: its canvas is 0.7 × the browser window wide (5376 on
// an 8K screen) and never taller than 16000 rows. A format the browser cannot draw is re-encoded
// no larger than this.
inline constexpr QSize seitenHoechstgroesse{5376, 16000};

// Writes photo `nummer`'s data URL ("data:", its media type, ";base64,", the Base64 text) through
// `schreiben`, piece by piece. The bytes come from the photo's file, read again and checked to be
// the file as it was opened. Fails with a sentence naming the photo when its data cannot be
// written; a refused write (`schreiben` returns false) ends it as a success: the writer's device
// tells of it.
ergebnis<void> fotodatenSchreiben(const seitenfoto &f, std::size_t nummer, const std::function<bool(QByteArrayView)> &schreiben);
