#include "ablauf/tonwiedergabe.h"

#include "ablauf/tonaufnahme.h"
#include "modell/sitzung.h"

#include <algorithm>

void tonwiedergabe::abspielen(const std::shared_ptr<aufnahmegriff> &g)
{
    const std::shared_ptr<aufnahme> a = arbeiterVon(g);
    if (!a)
        return;
    wartet.reset();
    // Still capturing, or the capture failed: there is nothing to play yet.
    if (auto ton = a->ton())
        spielen(std::move(ton));
    else if (a->klangAnfordern())
        wartet = a;
}

void tonwiedergabe::klangDa(const sitzung &s, const std::shared_ptr<aufnahme> &a)
{
    if (!a || wartet.lock() != a)
        return;
    wartet.reset();
    const auto &griffe = s.p.aufnahme;
    if (std::none_of(griffe.begin(), griffe.end(), [&](const auto &g) { return arbeiterVon(g) == a; }))
        return; // removed meanwhile
    if (auto ton = a->ton())
        spielen(std::move(ton));
}
