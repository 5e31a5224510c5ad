/*
 * Plays a point's sound at once if it is there, otherwise requests it and remembers the worker in
 * wartet until klangDa reports that worker. Both functions clear wartet, so one request plays at
 * most once.
 */
#include "ablauf/tonwiedergabe.h"

#include "ablauf/tonaufnahme.h"
#include "modell/sitzung.h"

namespace ablauf {

void tonwiedergabe::abspielen(const std::shared_ptr<modell::aufnahmegriff> &g)
{
    const std::shared_ptr<ton::aufnahme> a = arbeiterVon(g);
    if (!a)
        return;
    // A new request replaces the pending one, even if this recording turns out to have nothing to
    // play.
    wartet.reset();
    // Still capturing, or the capture failed: there is nothing to play yet.
    if (auto ton = a->ton())
        spielen(std::move(ton));
    else if (a->klangAnfordern())
        wartet = a;
}

void tonwiedergabe::klangDa(const modell::sitzung &s, const std::shared_ptr<ton::aufnahme> &a)
{
    if (!a || wartet.lock() != a)
        return;
    wartet.reset();
    bool da = false;
    for (int i = 0; i < s.p.anzahl() && !da; ++i)
        da = arbeiterVon(s.p.aufnahme(i)) == a;
    if (!da)
        return; // removed meanwhile
    if (auto ton = a->ton())
        spielen(std::move(ton));
}

} // namespace ablauf
