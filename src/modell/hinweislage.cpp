/*
 * Picks the edge where a notice hides none of the given points: the bottom if it is free, else the
 * top. If both are covered, the last valid point in the list decides, and the notice goes to the
 * edge away from it.
 */
#include "modell/hinweislage.h"

#include "modell/geometrie.h"
#include "modell/sitzung.h"

hinweisrand hinweislage(const sitzung &s, const std::vector<int> &freihalten, int hoehe, int band, int rand)
{
    // The circle with its outline, which reaches a little past the radius.
    const long long r = punktradius(s) + 2;
    const auto bedeckt = [&](long long von, long long bis) {
        for (int i : freihalten) {
            if (i < 0 || i >= s.p.anzahl())
                continue;
            const long long y = l2ay(s, i);
            if (y + r >= von && y - r <= bis)
                return true;
        }
        return false;
    };
    // With hoehe 600, rand 12 and band 40 the lower band is rows 548 to 588.
    const long long untenVon = hoehe - rand - band;
    if (!bedeckt(untenVon, hoehe - rand))
        return hinweisrand::unten;
    if (!bedeckt(rand, rand + band))
        return hinweisrand::oben;
    for (auto it = freihalten.rbegin(); it != freihalten.rend(); ++it)
        if (*it >= 0 && *it < s.p.anzahl())
            return l2ay(s, *it) > hoehe / 2 ? hinweisrand::oben : hinweisrand::unten;
    return hinweisrand::unten;
}
