/*
 * Converts between canvas positions and the fractions stored with each point. Horizontally a
 * fraction refers to the width of photo 0, vertically to the height of the point's own photo, so
 * scrolling changes only the shift and no point. The hit tests go through l2ax and l2ay and
 * compare squared distances, which needs no root.
 */
#include "modell/geometrie.h"

#include "modell/sitzung.h"

#include <algorithm>

namespace {

int breite0(const sitzung &s)
{
    return s.f.foto.empty() ? 0 : s.f.foto.front().anzeigebreit;
}

long long quadrat(long long a)
{
    return a * a;
}

long long abstandQuadrat(const sitzung &s, long long x, long long y, int i)
{
    return quadrat(x - l2ax(s, i)) + quadrat(y - l2ay(s, i));
}

} // namespace

int punktradius(const sitzung &s)
{
    return static_cast<int>(breite0(s) * 0.013);
}

long long fotooben(const sitzung &s, int k)
{
    long long oben = s.g.shift;
    for (int j = 0; j < k; ++j)
        oben += s.f.foto[size_t(j)].anzeigehoch;
    // One gap row per photo above: with shift 0 and heights 100 and 200, photo 2 starts at 302.
    return oben + k;
}

int a2lp(const sitzung &s, long long y)
{
    long long oben = s.g.shift;
    for (size_t k = 0; k < s.f.foto.size(); ++k) {
        const long long naechste = oben + s.f.foto[k].anzeigehoch + 1;
        // Half-open ranges leave no row between photos unassigned: a photo 100 high at row 0 owns
        // rows 0 to 100, the last being its gap row.
        if (oben <= y && y < naechste)
            return int(k);
        oben = naechste;
    }
    return -1;
}

double a2lh(const sitzung &s, long long x)
{
    return double(x) / double(breite0(s));
}

double a2lv(const sitzung &s, long long y)
{
    // The row must lie within the column, as the -1 of a2lp is no valid index.
    const int k = a2lp(s, y);
    const int hoehe = s.f.foto[size_t(k)].anzeigehoch;
    // A photo shown 0 rows high (a very wide panorama) has only its gap row, which is 1.0; 0 ÷ 0 would be NaN.
    if (hoehe == 0)
        return 1.0;
    return double(y - fotooben(s, k)) / double(hoehe);
}

long long l2ax(const sitzung &s, int i)
{
    return static_cast<long long>(s.p.horizontal[size_t(i)] * breite0(s));
}

long long l2ay(const sitzung &s, int i)
{
    const int k = s.p.fotonummer[size_t(i)];
    // The whole sum in floating point, then truncated toward zero: −99.5 becomes −99.
    return static_cast<long long>(double(fotooben(s, k)) + s.p.vertikal[size_t(i)] * s.f.foto[size_t(k)].anzeigehoch);
}

int abstand(const sitzung &s, long long x, long long y, int r)
{
    const long long r2 = quadrat(r);
    // Starts beyond the near limit, so for a positive r a session without points gives `frei`.
    // With r = 10, up to 100 is on a point and up to 600 near one, about 24 pixels away.
    long long m = 7 * r2;
    for (int i = 0; i < s.p.anzahl(); ++i)
        m = std::min(m, abstandQuadrat(s, x, y, i));
    if (m <= r2)
        return aufPunkt;
    if (m <= 6 * r2)
        return nahePunkt;
    return frei;
}

int punktUnter(const sitzung &s, long long x, long long y, int r)
{
    // Where circles overlap, the lowest point number wins.
    for (int i = 0; i < s.p.anzahl(); ++i)
        if (abstandQuadrat(s, x, y, i) <= quadrat(r))
            return i;
    return -1;
}
