#pragma once

#include "basis/ergebnis.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <vector>

namespace bild {

// Documents (PDF) read and drawn page by page. The document is opened for each call, which costs
// a few milliseconds whatever its size: its pages are read only as far as they are drawn.
// dokument_poppler.cpp draws with poppler; a build without it (Windows) opens no document and
// says so in German.
namespace dokument {

// Each page's size in points (1/72 inch), in order. Fails with a German sentence: a document with
// a password, without pages, damaged, or none at all.
basis::ergebnis<std::vector<QSizeF>> seiten(const QString &pfad);

// Rows von to bis − 1 of page `blatt` drawn at `groesse` pixels, on white.
basis::ergebnis<QImage> zeichnen(const QString &pfad, int blatt, QSize groesse, int von, int bis);

} // namespace dokument

} // namespace bild
