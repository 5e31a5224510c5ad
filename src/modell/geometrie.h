#pragma once

// Conversions between canvas positions and the stored, photo-relative positions, and the hit test.
// Canvas coordinates are 64-bit: the column can be far taller than the window and scrolls without
// bound. The column's layout is the window's view of it (spaltenansicht).

namespace modell {

struct spaltenansicht;
class punkteliste;

int punktradius(const spaltenansicht &v);           // display width × 0.013, truncated; 0 without photos
long long fotooben(const spaltenansicht &v, int k); // shift + heights of photos 0..k-1 + k

int fotoUnter(const spaltenansicht &v, long long y); // photo under canvas row y (gap row included), or -1
double a2lh(const spaltenansicht &v, long long x);
double a2lv(const spaltenansicht &v, long long y);
long long l2ax(const spaltenansicht &v, const punkteliste &p, int i);
long long l2ay(const spaltenansicht &v, const punkteliste &p, int i);

// Where canvas position (x, y) lies from the points with radius r: on one, near one (a new point
// would overlap), or free.
enum class treffer { aufPunkt, nahePunkt, frei };
treffer abstand(const spaltenansicht &v, const punkteliste &p, long long x, long long y, int r);

// The first point within the radius, or -1.
int punktUnter(const spaltenansicht &v, const punkteliste &p, long long x, long long y, int r);

// The point nearest to (x, y), or -1 without points.
int naechsterPunkt(const spaltenansicht &v, const punkteliste &p, long long x, long long y);

} // namespace modell
