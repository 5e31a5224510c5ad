#include "modell/verlauf.h"

namespace modell {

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

// Takes the last change of `von` to `p` and over to `nach`; one the list no longer allows is passed over.
std::optional<aenderung> umsetzen(std::vector<aenderung> &von, std::vector<aenderung> &nach, punkteliste &p,
                                  aenderung::art hinein)
{
    while (!von.empty()) {
        aenderung a = std::move(von.back());
        von.pop_back();
        if (anwenden(p, a, a.was == hinein)) {
            nach.push_back(a);
            return a;
        }
    }
    return std::nullopt;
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
    return umsetzen(zurueck, vor, p, aenderung::art::entfernt); // a removal undone puts the point in
}

std::optional<aenderung> verlauf::wiederholen(punkteliste &p)
{
    return umsetzen(vor, zurueck, p, aenderung::art::gesetzt);
}

void verlauf::letzteVergessen(quint64 kennung)
{
    if (zurueck.empty() || zurueck.back().was != aenderung::art::gesetzt || zurueck.back().punkt.kennung != kennung)
        return;
    zurueck.pop_back();
    vor = std::move(vorDavor); // Strg+Y after Strg's press still redoes
    vorDavor.clear();
}

} // namespace modell
