#include "modell/spaltenansicht.h"

#include "modell/fotoliste.h"

#include <algorithm>

namespace modell {

void spaltenansicht::anlegen(const fotoliste &f, int b)
{
    breite = b;
    hoehen.resize(f.foto.size());
    for (std::size_t k = 0; k < f.foto.size(); ++k)
        hoehen[k] = foto::anzeigehoehe(f.foto[k].pixel, b);
}

void spaltenansicht::gekuerzt(const fotoliste &f, int fensterhoehe)
{
    anlegen(f, breite);
    long long hoch = 0;
    for (int h : hoehen)
        hoch += h;
    if (shift + hoch < fensterhoehe)
        shift = std::min(0LL, fensterhoehe - hoch);
}

spaltenansicht spaltenansicht::von(const fotoliste &f, int b)
{
    spaltenansicht v;
    v.anlegen(f, b);
    return v;
}

} // namespace modell
