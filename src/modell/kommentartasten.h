#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

// The handlers of the comment keys. Each changes the model; the window repaints afterwards.
// Positions are canvas coordinates at the moment of the event.

struct sitzung;

void druecken_strg(sitzung &s, long long x, long long y);
void loslassen_strg(sitzung &s);
void druecken_shift(sitzung &s, long long x, long long y);
void loslassen_shift(sitzung &s);
// w: hands the recording of the point under the pointer to s.abspielen.
void wiedergabe(sitzung &s, long long x, long long y);
// Returns the kennung of the point removed, if one was.
std::optional<quint64> entfernen(sitzung &s, long long x, long long y);

// The window lost the keyboard: a held key's release will never arrive, so the recording ends
// here, the circle keeping its own settled colour.
void aufnahmeBeenden(sitzung &s);
