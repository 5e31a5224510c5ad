#pragma once

namespace modell {

struct sitzung;
struct spaltenansicht;

// The point w acts on at canvas position (x, y): the one under the pointer, or -1.
int wiedergabepunkt(const sitzung &s, const spaltenansicht &v, long long x, long long y);

// Whether point i is the one whose recording plays now: it is drawn pale, as the page draws it.
bool spieltGerade(const sitzung &s, int i);

// The opacity of a playing point, the page's.
inline constexpr double spielDeckkraft = 0.2;

} // namespace modell
