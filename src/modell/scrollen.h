#pragma once

// Scrolling changes the offset of the window's view and then redraws everything through erneuern,
// so that a circle still bright from a recording shows its settled colour again. Each returns true
// when the view must be repainted. H and W are the window's current height and width.

namespace modell {

struct fotoliste;
struct spaltenansicht;

enum class radknopf { keiner, hoch = 4, runter = 5 };

// W left out: the column keeps the display width it has.
inline constexpr int bisherigeBreite = -1;

bool mausrad(spaltenansicht &v, const fotoliste &f, int delta, radknopf knopf, int H, int W = bisherigeBreite);
bool hinunter(spaltenansicht &v, const fotoliste &f, int H, int W = bisherigeBreite);
bool hinauf(spaltenansicht &v, const fotoliste &f, int H, int W = bisherigeBreite);
bool sprung(spaltenansicht &v, const fotoliste &f, int H, int W = bisherigeBreite);

// Rescales the offset to the new width first (with the old display width), then lays out every
// photo of `f` at W; every circle shows its settled colour again.
void erneuern(spaltenansicht &v, const fotoliste &f, int W);

} // namespace modell
