/*
 * Lays the photos one under another from `shift`, each followed by one gap row, and converts
 * between canvas positions and fractions of a photo. Points are kept as such fractions, so the hit
 * tests first place each point in the current view and then compare squared distances, which needs
 * no root.
 */
#include "modell/geometrie.h"

#include "modell/punkteliste.h"
#include "modell/spaltenansicht.h"

#include <algorithm>

namespace modell {

namespace {

long long quadrat(long long a)
{
    return a * a;
}

long long abstandQuadrat(const spaltenansicht &v, const punkteliste &p, long long x, long long y, int i)
{
    return quadrat(x - l2ax(v, p, i)) + quadrat(y - l2ay(v, p, i));
}

} // namespace

int punktradius(const spaltenansicht &v)
{
    return v.hoehen.empty() ? 0 : static_cast<int>(v.breite * 0.013);
}

long long fotooben(const spaltenansicht &v, int k)
{
    long long oben = v.shift;
    for (int j = 0; j < k; ++j)
        oben += v.hoehen[size_t(j)];
    // One gap row for each photo above: shift 0 and heights 100 and 50 put photo 2 at row 152.
    return oben + k;
}

int fotoUnter(const spaltenansicht &v, long long y)
{
    long long oben = v.shift;
    for (size_t k = 0; k < v.hoehen.size(); ++k) {
        const long long naechste = oben + v.hoehen[k] + 1;
        // With shift 0 and height 100, photo 0 has rows 0 to 100, the last its gap; row 101 begins
        // photo 1.
        if (oben <= y && y < naechste)
            return int(k);
        oben = naechste;
    }
    return -1;
}

double a2lh(const spaltenansicht &v, long long x)
{
    return double(x) / double(v.breite);
}

double a2lv(const spaltenansicht &v, long long y)
{
    // Row y must lie on a photo or its gap row, since the number found serves as an index.
    const int k = fotoUnter(v, y);
    const int hoehe = v.hoehen[size_t(k)];
    // A photo shown 0 rows high (a very wide panorama) has only its gap row, which is 1.0; 0 ÷ 0 would be NaN.
    if (hoehe == 0)
        return 1.0;
    return double(y - fotooben(v, k)) / double(hoehe);
}

long long l2ax(const spaltenansicht &v, const punkteliste &p, int i)
{
    return static_cast<long long>(p.horizontal(i) * v.breite);
}

long long l2ay(const spaltenansicht &v, const punkteliste &p, int i)
{
    const int k = p.fotonummer(i);
    // The whole sum in floating point, then truncated toward zero: −99.5 becomes −99.
    return static_cast<long long>(double(fotooben(v, k)) + p.vertikal(i) * v.hoehen[size_t(k)]);
}

treffer abstand(const spaltenansicht &v, const punkteliste &p, long long x, long long y, int r)
{
    const long long r2 = quadrat(r);
    // Starts past the near range, so no points means free for r above 0. With r = 10, squared
    // distances up to 100 are on a point and up to 600 (about 24 pixels) near one.
    long long m = 7 * r2;
    for (int i = 0; i < p.anzahl(); ++i)
        m = std::min(m, abstandQuadrat(v, p, x, y, i));
    if (m <= r2)
        return treffer::aufPunkt;
    if (m <= 6 * r2)
        return treffer::nahePunkt;
    return treffer::frei;
}

int punktUnter(const spaltenansicht &v, const punkteliste &p, long long x, long long y, int r)
{
    // List order decides where circles overlap, even if a later point is closer.
    for (int i = 0; i < p.anzahl(); ++i)
        if (abstandQuadrat(v, p, x, y, i) <= quadrat(r))
            return i;
    return -1;
}

int naechsterPunkt(const spaltenansicht &v, const punkteliste &p, long long x, long long y)
{
    int naechster = -1;
    long long m = 0;
    // On equal distances the lower number stays.
    for (int i = 0; i < p.anzahl(); ++i)
        if (const long long d = abstandQuadrat(v, p, x, y, i); naechster < 0 || d < m) {
            naechster = i;
            m = d;
        }
    return naechster;
}

} // namespace modell
