#pragma once

// Scrolling changes only the offset; erneuern lays the column out at a width. Each returns
// true when the view must be repainted. H and W are the window's current height and width.

struct sitzung;

enum class radknopf { keiner, hoch = 4, runter = 5 };

bool mausrad(sitzung &s, int delta, radknopf knopf, int H);
bool hinunter(sitzung &s, int H);
bool hinauf(sitzung &s, int H);
bool sprung(sitzung &s, int H);

// Rescales the offset to the new width first (with the old display width), then lays out every
// photo at W; every circle shows its settled colour again.
void erneuern(sitzung &s, int W);
