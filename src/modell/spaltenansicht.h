#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

namespace modell {

struct fotoliste;

// How the window shows the column: the scroll offset, the display width, each photo's display
// height, and the point drawn bright. The window owns it and changes it (scrolling, a new width);
// the session's rules only read it, to turn a key's canvas position into a place on a photo.
struct spaltenansicht
{
    long long shift = 0;     // added to every photo top; negative = scrolled down
    int breite = 0;          // the display width of every photo
    std::vector<int> hoehen; // display height of each photo, by photo number
    // The point whose recording a key started, drawn bright until the next redraw (erneuern).
    std::optional<quint64> hell;

    // Lays every photo of `f` out at width `breite`; the offset stays.
    void anlegen(const fotoliste &f, int breite);
    // The view of `f` laid out at width `breite`, not scrolled.
    static spaltenansicht von(const fotoliste &f, int breite);
    int fotos() const { return int(hoehen.size()); }
};

} // namespace modell
