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
    return naechsteKennung++;
}

punkt punkteliste::wert(int i) const
{
    const std::size_t n = std::size_t(i);
    // Columns a list built by hand may lack are empty.
    return {fotonummer[n], horizontal[n], vertikal[n], farbe[n], n < horizontaltext.size() ? horizontaltext[n] : QByteArray(),
            n < vertikaltext.size() ? vertikaltext[n] : QByteArray()};
}

int punkteliste::nummerVon(quint64 k) const
{
    const auto it = std::find(kennung.begin(), kennung.end(), k);
    return it == kennung.end() ? -1 : int(it - kennung.begin());
}

void punkteliste::loeschen(int i)
{
    if (i < 0 || i >= anzahl())
        return;
    // Columns a list built by hand may lack are left as they are.
    if (std::size_t(i) < kennung.size())
        kennung.erase(kennung.begin() + i);
    ++stand;
    fotonummer.erase(fotonummer.begin() + i);
    horizontal.erase(horizontal.begin() + i);
    vertikal.erase(vertikal.begin() + i);
    farbe.erase(farbe.begin() + i);
    punkte.erase(punkte.begin() + i);
    aufnahme.erase(aufnahme.begin() + i);
    if (std::size_t(i) < horizontaltext.size())
        horizontaltext.erase(horizontaltext.begin() + i);
    if (std::size_t(i) < vertikaltext.size())
        vertikaltext.erase(vertikaltext.begin() + i);
}
