/*
 * Moves the column by a share of the window height, negative for further down, and rescales that
 * same offset when the width changes.
 */
#include "view/scrollen.h"

#include "view/sitzung.h"

namespace {

void verschieben(sitzung &s, double anteil, int H)
{
    s.g.shift = static_cast<long long>(double(s.g.shift) + anteil * H);
}

} // namespace

bool mausrad(sitzung &s, int delta, radknopf knopf, int H)
{
    bool geaendert = false;
    if (knopf == radknopf::runter || delta < 0) {
        verschieben(s, -0.3, H);
        geaendert = true;
    }
    // Not an else: a button and a delta that disagree both act, nearly cancel out and still report
    // a change.
    if (knopf == radknopf::hoch || delta > 0) {
        verschieben(s, 0.3, H);
        geaendert = true;
    }
    return geaendert;
}

bool hinunter(sitzung &s, int H)
{
    verschieben(s, -0.3, H);
    return true;
}

bool hinauf(sitzung &s, int H)
{
    verschieben(s, 0.3, H);
    return true;
}

bool sprung(sitzung &s, int H)
{
    verschieben(s, -0.9, H);
    return true;
}

void erneuern(sitzung &s, int W)
{
    if (s.f.foto.empty())
        return;
    const int alteBreite = s.f.foto.front().anzeigebreit;
    // Must precede the new layout: an offset of -600 at width 1200 becomes -400 at 800. A width of
    // 0 cannot be divided by.
    if (alteBreite > 0)
        s.g.shift = static_cast<long long>(double(s.g.shift) * W / alteBreite);
    for (foto &f : s.f.foto)
        f.anzeigen(W);
    for (int i = 0; i < s.p.anzahl(); ++i)
        s.p.punkte[size_t(i)].fuellung = s.p.farbe[size_t(i)];
}
