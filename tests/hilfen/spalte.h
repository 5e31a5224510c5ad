#pragma once

// Builds the state of a working window without a window: photos of given pixel sizes laid out
// at a display width, and points stored the way the comment keys store them.
#include "modell/punkteliste.h"
#include "modell/sitzung.h"

#include <QSize>

#include <initializer_list>

inline sitzung spalte(std::initializer_list<QSize> pixel, int breite, long long shift = 0)
{
    sitzung s;
    s.g.shift = shift;
    for (const QSize p : pixel) {
        foto f;
        f.pixel = p;
        f.anzeigen(breite);
        s.f.foto.push_back(f);
    }
    return s;
}

inline void punktHinzu(sitzung &s, int k, double horizontal, double vertikal, const QString &farbe = rotDunkel)
{
    s.p.anhaengen({k, horizontal, vertikal, farbe}, {farbe}, nullptr);
}
