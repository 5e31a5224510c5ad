/*
 * Finds a recording's peak magnitude and scales the samples by one common factor so that the peak
 * lands just below full scale.
 */
#include "ton/klang.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ton {

int spitzenwert(const std::vector<qint16> &samples)
{
    int spitze = 0;
    // Widened to int first, -32768 gives 32768, which qint16 cannot hold.
    for (qint16 s : samples)
        spitze = std::max(spitze, std::abs(int(s)));
    return spitze;
}

klang normalisiert(std::vector<qint16> samples)
{
    const int spitze = spitzenwert(samples);
    if (spitze > 0) {
        const double ziel = 32767.0 * std::pow(10.0, -0.1 / 20.0);
        const double faktor = ziel / spitze;
        for (qint16 &s : samples)
            s = qint16(std::clamp(std::lround(s * faktor), -32768L, 32767L));
    }
    return klang{std::move(samples)};
}

} // namespace ton
