#pragma once

#include "modell/punkteliste.h"

#include <QtGlobal>

#include <memory>
#include <optional>

// The handlers of the comment keys. Each changes the session's data; positions are canvas
// coordinates at the moment of the event, read through the window's view of the column.

namespace modell {

struct sitzung;
struct spaltenansicht;

// A press places a point over a free spot and starts its recording; true when it did.
bool druecken_strg(sitzung &s, const spaltenansicht &v, long long x, long long y);
void loslassen_strg(sitzung &s);
bool druecken_shift(sitzung &s, const spaltenansicht &v, long long x, long long y);
void loslassen_shift(sitzung &s);
// w: hands the recording of the point under the pointer to s.abspielen.
void wiedergabe(sitzung &s, const spaltenansicht &v, long long x, long long y);

// A point that e removed: where it stood in the list, and all of it, so that it can come back.
struct entfernterpunkt
{
    int nummer = 0;
    punkteliste::eintrag punkt;
};
// e: removes the point under the pointer, if there is one; a recording of it in progress ends.
std::optional<entfernterpunkt> entfernen(sitzung &s, const spaltenansicht &v, long long x, long long y);

// The colour point i is drawn in: bright while its recording runs, until the view's next redraw.
QString fuellung(const punkteliste &p, const spaltenansicht &v, int i);

// The window lost the keyboard: a held key's release will never arrive, so the recording ends
// here.
void aufnahmeBeenden(sitzung &s);

} // namespace modell
