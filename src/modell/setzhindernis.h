#pragma once

#include <QString>

namespace modell {

struct sitzung;
struct spaltenansicht;

// Why a comment key pressed at canvas position (x, y) places no point, as the notice tells it;
// empty where it places one. Beside the photos comes first: moving away from a point would not help.
QString setzhindernis(const sitzung &s, const spaltenansicht &v, long long x, long long y);

} // namespace modell
