#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

// The handlers of the comment keys. Each changes the model; the window repaints afterwards.
// Positions are canvas coordinates at the moment of the event.

struct sitzung;
class aufnahme;

void druecken_strg(sitzung &s, long long x, long long y);
void loslassen_strg(sitzung &s);
void druecken_shift(sitzung &s, long long x, long long y);
void loslassen_shift(sitzung &s);
// A recording of a page is decoded at its first w: it plays once its sound has arrived, which
// the window tells through klangDa, unless another w or the point's removal came in between.
void wiedergabe(sitzung &s, long long x, long long y);
void klangDa(sitzung &s, const std::shared_ptr<aufnahme> &a);
// Returns the kennung of the point removed, if one was.
std::optional<quint64> entfernen(sitzung &s, long long x, long long y);

// The window lost the keyboard: a held key's release will never arrive, so the recording ends
// here, the circle keeping its own settled colour.
void aufnahmeBeenden(sitzung &s);
