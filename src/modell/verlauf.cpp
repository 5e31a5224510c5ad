#include "modell/verlauf.h"

namespace {

// Puts the point in or takes it out, whichever `hinein` says; false when the list does not
// allow it (the point is already there, or gone).
bool anwenden(punkteliste &p, const aenderung &a, bool hinein)
{
    const int i = p.nummerVon(a.punkt.kennung);
    if (hinein) {
        if (i >= 0)
            return false;
        p.einfuegen(a.nummer, a.punkt);
        return true;
    }
    return i >= 0 && p.loeschen(i).has_value();
}

} // namespace

void verlauf::neu(aenderung a)
{
    zurueck.push_back(std::move(a));
    vorDavor = std::move(vor);
    vor.clear();
}

std::optional<aenderung> verlauf::rueckgaengig(punkteliste &p)
{
    while (!zurueck.empty()) {
        aenderung a = std::move(zurueck.back());
        zurueck.pop_back();
        if (anwenden(p, a, a.was == aenderung::art::entfernt)) {
            vor.push_back(a);
            return a;
        }
    }
    return std::nullopt;
}

std::optional<aenderung> verlauf::wiederholen(punkteliste &p)
{
    while (!vor.empty()) {
        aenderung a = std::move(vor.back());
        vor.pop_back();
        if (anwenden(p, a, a.was == aenderung::art::gesetzt)) {
            zurueck.push_back(a);
            return a;
        }
    }
    return std::nullopt;
}

void verlauf::letzteVergessen(quint64 kennung)
{
    if (zurueck.empty() || zurueck.back().was != aenderung::art::gesetzt || zurueck.back().punkt.kennung != kennung)
        return;
    zurueck.pop_back();
    vor = std::move(vorDavor); // Strg+Y after Strg's press still redoes
    vorDavor.clear();
}
