/*
 * Hit-tests with the same radius as placing a point, and recognises the playing point by kennung,
 * which survives renumbering.
 */
#include "modell/wiedergabestand.h"

#include "modell/geometrie.h"
#include "modell/sitzung.h"
#include "modell/spaltenansicht.h"

namespace modell {

int wiedergabepunkt(const sitzung &s, const spaltenansicht &v, long long x, long long y)
{
    return punktUnter(v, s.p, x, y, punktradius(v));
}

// While something plays, i must be a valid number, not -1.
bool spieltGerade(const sitzung &s, int i)
{
    return s.spielt && *s.spielt == s.p.kennung(i);
}

} // namespace modell
