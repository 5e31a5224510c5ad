/*
 * Keeps the eight parallel columns in step: einfuegen and loeschen are the two places that grow or
 * shrink them, and both touch every column at the same index. anhaengen goes through einfuegen and
 * zuruecknehmen through loeschen. einfuegen also keeps naechsteKennung above the kennung it takes
 * in, so that a new point gets a fresh one.
 */
#include "modell/punkteliste.h"

#include "modell/aufnahmegriff.h"

#include <algorithm>

namespace modell {

punkt punkteliste::wert(int i) const
{
    const std::size_t n = std::size_t(i);
    return {fotonummern[n], horizontale[n], vertikale[n], farben[n], horizontaltexte[n], vertikaltexte[n]};
}

punkteliste::eintrag punkteliste::eintragVon(int i) const
{
    return {wert(i), aufnahmen[std::size_t(i)], kennungen_[std::size_t(i)]};
}

int punkteliste::nummerVon(quint64 k) const
{
    const auto it = std::find(kennungen_.begin(), kennungen_.end(), k);
    return it == kennungen_.end() ? -1 : int(it - kennungen_.begin());
}

int punkteliste::nummerVon(const aufnahmegriff *a) const
{
    if (!a)
        return -1;
    const auto it = std::find_if(aufnahmen.begin(), aufnahmen.end(), [a](const auto &g) { return g.get() == a; });
    return it == aufnahmen.end() ? -1 : int(it - aufnahmen.begin());
}

quint64 punkteliste::anhaengen(punkt p, std::shared_ptr<aufnahmegriff> a)
{
    // Only read here; einfuegen moves naechsteKennung past it.
    const quint64 k = naechsteKennung;
    einfuegen(anzahl(), {std::move(p), std::move(a), k});
    return k;
}

void punkteliste::einfuegen(int i, eintrag e)
{
    // The list may have become shorter since the point left: number 5 in a list of 3 goes in at 3,
    // the end.
    const auto n = std::ptrdiff_t(std::clamp(i, 0, anzahl()));
    fotonummern.insert(fotonummern.begin() + n, e.wert.fotonummer);
    horizontale.insert(horizontale.begin() + n, e.wert.horizontal);
    vertikale.insert(vertikale.begin() + n, e.wert.vertikal);
    farben.insert(farben.begin() + n, std::move(e.wert.farbe));
    aufnahmen.insert(aufnahmen.begin() + n, std::move(e.aufnahme));
    kennungen_.insert(kennungen_.begin() + n, e.kennung);
    horizontaltexte.insert(horizontaltexte.begin() + n, std::move(e.wert.horizontaltext));
    vertikaltexte.insert(vertikaltexte.begin() + n, std::move(e.wert.vertikaltext));
    // A returning point brings an older kennung, which must not lower the counter: at 7, kennung 2
    // leaves 7, kennung 9 makes it 10.
    naechsteKennung = std::max(naechsteKennung, e.kennung + 1);
    ++zaehler;
}

bool punkteliste::zuruecknehmen(quint64 kennung)
{
    // The point must be both the last in the list and the holder of the newest kennung; otherwise
    // lowering the counter could give a kennung twice.
    if (anzahl() == 0 || kennungen_.back() != kennung || kennung + 1 != naechsteKennung)
        return false;
    loeschen(anzahl() - 1);
    // Placing counted one and loeschen another: 5 became 6, then 7, and returns to 5.
    zaehler -= 2;
    --naechsteKennung;
    return true;
}

std::optional<punkteliste::eintrag> punkteliste::loeschen(int i)
{
    if (i < 0 || i >= anzahl())
        return std::nullopt;
    // Copied before the erasing, after which i names the next point.
    eintrag e = eintragVon(i);
    const auto n = std::ptrdiff_t(i);
    fotonummern.erase(fotonummern.begin() + n);
    horizontale.erase(horizontale.begin() + n);
    vertikale.erase(vertikale.begin() + n);
    farben.erase(farben.begin() + n);
    aufnahmen.erase(aufnahmen.begin() + n);
    kennungen_.erase(kennungen_.begin() + n);
    horizontaltexte.erase(horizontaltexte.begin() + n);
    vertikaltexte.erase(vertikaltexte.begin() + n);
    if (laeuft && laeuft->kennung == e.kennung)
        laeuft.reset();
    ++zaehler;
    return e;
}

} // namespace modell
