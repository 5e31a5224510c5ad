/*
 * Keeps the parallel columns of the point list in step: anhaengen adds one entry to each and
 * loeschen erases one from each, so an index means the same point in all of them. Indexes shift on
 * removal, so nummerVon finds a point again by its kennung.
 */
#include "modell/punkteliste.h"

#include "modell/aufnahmegriff.h"

#include <algorithm>

quint64 punkteliste::anhaengen(punkt p, kreis k, std::shared_ptr<aufnahmegriff> a)
{
    fotonummer.push_back(p.fotonummer);
    horizontal.push_back(p.horizontal);
    vertikal.push_back(p.vertikal);
    farbe.push_back(std::move(p.farbe));
    punkte.push_back(std::move(k));
    aufnahme.push_back(std::move(a));
    kennung.push_back(naechsteKennung);
    horizontaltext.push_back(std::move(p.horizontaltext));
    vertikaltext.push_back(std::move(p.vertikaltext));
    ++stand;
    // Nothing here lowers the counter, so a removed point's kennung is not given out again.
    return naechsteKennung++;
}

punkt punkteliste::wert(int i) const
{
    // The caller must keep 0 <= i < anzahl(); the columns are indexed unchecked.
    const std::size_t n = std::size_t(i);
    return {fotonummer[n], horizontal[n], vertikal[n], farbe[n], horizontaltext[n], vertikaltext[n]};
}

int punkteliste::nummerVon(quint64 k) const
{
    const auto it = std::find(kennung.begin(), kennung.end(), k);
    return it == kennung.end() ? -1 : int(it - kennung.begin());
}

void punkteliste::loeschen(int i)
{
    // The -1 of nummerVon lands here too, and leaves both the list and stand unchanged.
    if (i < 0 || i >= anzahl())
        return;
    ++stand;
    kennung.erase(kennung.begin() + i);
    fotonummer.erase(fotonummer.begin() + i);
    horizontal.erase(horizontal.begin() + i);
    vertikal.erase(vertikal.begin() + i);
    farbe.erase(farbe.begin() + i);
    punkte.erase(punkte.begin() + i);
    aufnahme.erase(aufnahme.begin() + i);
    horizontaltext.erase(horizontaltext.begin() + i);
    vertikaltext.erase(vertikaltext.begin() + i);
}
