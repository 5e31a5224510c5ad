#pragma once

#include "seite/seite.h"

#include <QByteArray>
#include <QString>

namespace modell {
struct fotoliste;
}

namespace seite {

// Whether every current browser draws the picture format itself (JPEG, PNG, GIF, WebP, BMP,
// AVIF). Told from the content, by the decoder that reads it; the file name may lie.
bool browserZeichnet(const QByteArray &bytes, const QString &lader);
bool browserZeichnetTyp(const QString &medientyp);

// The photos as the page embeds them: drawable formats byte for byte under the media type of
// their content, all others marked for a PNG of the upright picture. Copies no bytes: the page
// reads each file while it is written, and shares those of a photo held in memory.
std::vector<seitenfoto> seitenfotos(const modell::fotoliste &f);

} // namespace seite
