#include "modell/verlauf.h"

#include "modell/sitzung.h"

namespace modell {

namespace {

// Puts the photos of an add back behind the others, or takes them out with their points; false
// when the column does not allow it (they are not the last ones, or a point of theirs is gone).
bool fotosAnwenden(sitzung &s, const aenderung &a, bool hinein)
{
    const std::size_t erstes = std::size_t(a.nummer);
    if (hinein) {
        if (s.f.foto.size() != erstes)
            return false;
        s.f.foto.insert(s.f.foto.end(), a.fotos.begin(), a.fotos.end());
        s.f.argumente += a.dateien;
        for (const punkteliste::eintrag &e : a.punkte)
            s.p.einfuegen(s.p.anzahl(), e);
        ++s.f.stand;
        return true;
    }
    if (s.f.foto.size() != erstes + a.fotos.size())
        return false;
    for (const punkteliste::eintrag &e : a.punkte)
        if (s.p.nummerVon(e.kennung) < 0)
            return false;
    for (const punkteliste::eintrag &e : a.punkte)
        s.p.loeschen(s.p.nummerVon(e.kennung));
    s.f.foto.resize(erstes);
    s.f.argumente = s.f.argumente.first(qsizetype(erstes));
    ++s.f.stand;
    return true;
}

// Puts the point in or takes it out, whichever `hinein` says; false when the list does not
// allow it (the point is already there, or gone).
bool anwenden(sitzung &s, const aenderung &a, bool hinein)
{
    if (a.was == aenderung::art::hinzugefuegt)
        return fotosAnwenden(s, a, hinein);
    punkteliste &p = s.p;
    const int i = p.nummerVon(a.punkt.kennung);
    if (hinein) {
        if (i >= 0)
            return false;
        p.einfuegen(a.nummer, a.punkt);
        return true;
    }
    return i >= 0 && p.loeschen(i).has_value();
}

// Takes the last change of `von` to `s` and over to `nach`; one the column no longer allows is
// passed over. `rueckwaerts`: an undo, which takes out what the change put in.
std::optional<aenderung> umsetzen(std::vector<aenderung> &von, std::vector<aenderung> &nach, sitzung &s, bool rueckwaerts)
{
    while (!von.empty()) {
        aenderung a = std::move(von.back());
        von.pop_back();
        if (anwenden(s, a, (a.was == aenderung::art::entfernt) == rueckwaerts)) {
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

std::optional<aenderung> verlauf::rueckgaengig(sitzung &s)
{
    return umsetzen(zurueck, vor, s, true);
}

std::optional<aenderung> verlauf::wiederholen(sitzung &s)
{
    return umsetzen(vor, zurueck, s, false);
}

void verlauf::letzteVergessen(quint64 kennung)
{
    if (zurueck.empty() || zurueck.back().was != aenderung::art::gesetzt || zurueck.back().punkt.kennung != kennung)
        return;
    zurueck.pop_back();
    vor = std::move(vorDavor); // Strg+Y after Strg's press still redoes
    vorDavor.clear();
}

const punkteliste::eintrag *verlauf::draussen(const std::function<bool(const aufnahmegriff &)> &passt) const
{
    for (const std::vector<aenderung> *stapel : {&zurueck, &vor})
        for (const aenderung &x : *stapel)
            if (x.was != aenderung::art::hinzugefuegt && x.punkt.aufnahme && passt(*x.punkt.aufnahme))
                return &x.punkt;
    return nullptr;
}

} // namespace modell
