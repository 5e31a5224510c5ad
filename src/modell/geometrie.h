#pragma once

// Conversions between canvas positions and the stored, photo-relative positions, and the hit test.
// Canvas coordinates are 64-bit: the column can be far taller than the window and scrolls without bound.

struct sitzung;

int punktradius(const sitzung &s);              // display width of photo 0 × 0.013, truncated
long long fotooben(const sitzung &s, int k);    // shift + heights of photos 0..k-1 + k

int a2lp(const sitzung &s, long long y);        // photo under canvas row y (gap row included), or -1
double a2lh(const sitzung &s, long long x);
double a2lv(const sitzung &s, long long y);
long long l2ax(const sitzung &s, int i);
long long l2ay(const sitzung &s, int i);

enum treffer { aufPunkt = 1, nahePunkt = 2, frei = 3 };
int abstand(const sitzung &s, long long x, long long y, int r);

// The first point within the radius, or -1.
int punktUnter(const sitzung &s, long long x, long long y, int r);
