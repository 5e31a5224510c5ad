#pragma once

#include "seite/seite.h"

#include <QByteArray>
#include <QString>

struct fotoliste;

// Whether every current browser draws the picture format itself (JPEG, PNG, GIF, WebP, BMP,
// AVIF). Told from the content, by the decoder that reads it; the file name may lie.
bool browserZeichnet(const QByteArray &bytes, const QString &lader);

// The photos as the page embeds them: drawable formats byte for byte under their file-name media
// type, all others marked for a PNG of the upright picture. Shares the bytes, copies nothing.
std::vector<seitenfoto> seitenfotos(const fotoliste &f);
