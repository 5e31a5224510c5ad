#include "modell/scrollen.h"

#include "modell/sitzung.h"

namespace {

// The new offset in floating point, the whole result truncated toward zero; then the redraw.
void verschieben(sitzung &s, double anteil, int H, int W)
{
    s.g.shift = static_cast<long long>(double(s.g.shift) + anteil * H);
    if (W == bisherigeBreite)
        W = s.f.foto.empty() ? 0 : s.f.foto.front().anzeigebreit;
    erneuern(s, W);
}

} // namespace

bool mausrad(sitzung &s, int delta, radknopf knopf, int H, int W)
{
    // Two tests, each with its own change and redraw; a real wheel event meets only one.
    bool geaendert = false;
    if (knopf == radknopf::runter || delta < 0) {
        verschieben(s, -0.3, H, W);
        geaendert = true;
    }
    if (knopf == radknopf::hoch || delta > 0) {
        verschieben(s, 0.3, H, W);
        geaendert = true;
    }
    return geaendert;
}

bool hinunter(sitzung &s, int H, int W)
{
    verschieben(s, -0.3, H, W);
    return true;
}

bool hinauf(sitzung &s, int H, int W)
{
    verschieben(s, 0.3, H, W);
    return true;
}

bool sprung(sitzung &s, int H, int W)
{
    verschieben(s, -0.9, H, W);
    return true;
}

void erneuern(sitzung &s, int W)
{
    if (s.f.foto.empty())
        return;
    // A column laid out at width 0 has no scale to carry the offset over; it keeps its value.
    const int alteBreite = s.f.foto.front().anzeigebreit;
    if (alteBreite > 0)
        s.g.shift = static_cast<long long>(double(s.g.shift) * W / alteBreite);
    for (foto &f : s.f.foto)
        f.anzeigen(W);
    for (int i = 0; i < s.p.anzahl(); ++i)
        s.p.punkte[size_t(i)].fuellung = s.p.farbe[size_t(i)];
}
