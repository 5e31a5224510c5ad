#include "modell/scrollen.h"

#include "modell/fotoliste.h"
#include "modell/spaltenansicht.h"

namespace modell {

namespace {

// The new offset in floating point, the whole result truncated toward zero; then the redraw.
void verschieben(spaltenansicht &v, const fotoliste &f, double anteil, int H, int W)
{
    v.shift = static_cast<long long>(double(v.shift) + anteil * H);
    erneuern(v, f, W == bisherigeBreite ? v.breite : W);
}

} // namespace

bool mausrad(spaltenansicht &v, const fotoliste &f, int delta, radknopf knopf, int H, int W)
{
    // Two tests, each with its own change and redraw; a real wheel event meets only one.
    bool geaendert = false;
    if (knopf == radknopf::runter || delta < 0) {
        verschieben(v, f, -0.3, H, W);
        geaendert = true;
    }
    if (knopf == radknopf::hoch || delta > 0) {
        verschieben(v, f, 0.3, H, W);
        geaendert = true;
    }
    return geaendert;
}

bool hinunter(spaltenansicht &v, const fotoliste &f, int H, int W)
{
    verschieben(v, f, -0.3, H, W);
    return true;
}

bool hinauf(spaltenansicht &v, const fotoliste &f, int H, int W)
{
    verschieben(v, f, 0.3, H, W);
    return true;
}

bool sprung(spaltenansicht &v, const fotoliste &f, int H, int W)
{
    verschieben(v, f, -0.9, H, W);
    return true;
}

void erneuern(spaltenansicht &v, const fotoliste &f, int W)
{
    if (f.foto.empty())
        return;
    // A column laid out at width 0 has no scale to carry the offset over; it keeps its value.
    if (v.breite > 0)
        v.shift = static_cast<long long>(double(v.shift) * W / v.breite);
    v.anlegen(f, W);
    v.hell.reset();
}

} // namespace modell
