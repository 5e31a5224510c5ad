#pragma once

// Builds the state of a working window without a window: photos of given pixel sizes laid out
// at a display width in a view of the column, and points stored the way the comment keys store
// them.
#include "modell/punkteliste.h"
#include "modell/sitzung.h"
#include "modell/spaltenansicht.h"

#include <QSize>

#include <initializer_list>

// A session's data with the window's view of it beside.
struct spaltenprobe : modell::sitzung
{
    modell::spaltenansicht v;
};

inline spaltenprobe spalte(std::initializer_list<QSize> pixel, int breite, long long shift = 0)
{
    spaltenprobe s;
    for (const QSize p : pixel) {
        modell::foto f;
        f.pixel = p;
        s.f.foto.push_back(f);
    }
    s.v.anlegen(s.f, breite);
    s.v.shift = shift;
    return s;
}

inline void punktHinzu(modell::sitzung &s, int k, double horizontal, double vertikal, const QString &farbe = modell::rotDunkel)
{
    s.p.anhaengen({k, horizontal, vertikal, farbe}, nullptr);
}
