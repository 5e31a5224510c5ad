#pragma once

#include <vector>

namespace modell {

struct spaltenansicht;
class punkteliste;

// Where a notice over the canvas goes so that it covers none of the given points: a band of
// `band` rows at the bottom edge or the top edge of a canvas `hoehe` rows high, `rand` rows in
// from the edge.
enum class hinweisrand { unten, oben };

// The bottom unless one of the points `freihalten` (numbers into the point list) reaches into that
// band; then the top unless one reaches into that too; then the edge farther from the last of them.
hinweisrand hinweislage(const spaltenansicht &v, const punkteliste &p, const std::vector<int> &freihalten, int hoehe,
                        int band, int rand);

} // namespace modell
