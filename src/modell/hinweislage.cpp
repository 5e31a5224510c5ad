/*
 * Tests the notice's band at the bottom, then at the top, against the rows the given points cover;
 * columns play no part.
 */
#include "modell/hinweislage.h"

#include "modell/geometrie.h"
#include "modell/punkteliste.h"
#include "modell/spaltenansicht.h"

namespace modell {

hinweisrand hinweislage(const spaltenansicht &v, const punkteliste &p, const std::vector<int> &freihalten, int hoehe,
                        int band, int rand)
{
    // The circle with its outline, which reaches a little past the radius.
    const long long r = punktradius(v) + 2;
    const auto bedeckt = [&](long long von, long long bis) {
        for (int i : freihalten) {
            if (i < 0 || i >= p.anzahl())
                continue;
            const long long y = l2ay(v, p, i);
            // Touching counts as covering: at radius 13, r is 15 and a point at row 500 covers 485
            // to 515.
            if (y + r >= von && y - r <= bis)
                return true;
        }
        return false;
    };
    const long long untenVon = hoehe - rand - band;
    if (!bedeckt(untenVon, hoehe - rand))
        return hinweisrand::unten;
    if (!bedeckt(rand, rand + band))
        return hinweisrand::oben;
    // Both bands are hit, so the last valid number decides: in 800 rows, a point at 401 gives the
    // top, one at 400 the bottom.
    for (auto it = freihalten.rbegin(); it != freihalten.rend(); ++it)
        if (*it >= 0 && *it < p.anzahl())
            return l2ay(v, p, *it) > hoehe / 2 ? hinweisrand::oben : hinweisrand::unten;
    return hinweisrand::unten;
}

} // namespace modell
