#pragma once

#include "basis/ergebnis.h"

#include <QByteArray>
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

// Each page's size in points (1/72 inch), in order; a page that cannot be read fails alone, with
// a German sentence. The document fails with one: a password, no pages, damaged, or none at all.
basis::ergebnis<std::vector<basis::ergebnis<QSizeF>>> seiten(const QString &pfad);

// Rows von to bis − 1 of page `blatt` drawn at `groesse` pixels, on white.
basis::ergebnis<QImage> zeichnen(const QString &pfad, int blatt, QSize groesse, int von, int bis);

// The undecoded JPEG that page `blatt` consists of, when the page shows that one picture alone,
// upright, over all of its area, in proportions those of `groesse`; empty otherwise (then the page
// is drawn).
QByteArray seitenbild(const QString &pfad, int blatt, QSize groesse);

} // namespace dokument

} // namespace bild
