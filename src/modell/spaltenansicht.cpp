/*
 * Works out each photo's display height from its pixel size and the column width; hoehen follows
 * the order of f.foto.
 */
#include "modell/spaltenansicht.h"

#include "modell/fotoliste.h"

namespace modell {

void spaltenansicht::anlegen(const fotoliste &f, int b)
{
    breite = b;
    hoehen.resize(f.foto.size());
    for (std::size_t k = 0; k < f.foto.size(); ++k)
        hoehen[k] = foto::anzeigehoehe(f.foto[k].pixel, b);
}

spaltenansicht spaltenansicht::von(const fotoliste &f, int b)
{
    spaltenansicht v;
    v.anlegen(f, b);
    return v;
}

} // namespace modell
