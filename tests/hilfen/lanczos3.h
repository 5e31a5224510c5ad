#pragma once

// The reference of the picture tests: a whole picture resampled with Lanczos3 (a = 3) by its
// definition, in double precision, sample centres aligned, the kernel widened by the factor when
// reducing and the edge sample repeated beyond the edge. (libvips's resize is no reference for
// enlargements: it enlarges with a bicubic interpolator whatever kernel it is given.)

#include "bilddatei.h"

#include <QImage>
#include <QSize>

#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace pruefbild {

// For each of m target samples from n source samples: (source sample, weight) pairs.
inline std::vector<std::vector<std::pair<int, double>>> lanczos3Gewichte(int n, int m)
{
    const auto kern = [](double t) {
        t = std::abs(t);
        if (t < 1e-12)
            return 1.0;
        if (t >= 3)
            return 0.0;
        const double p = std::numbers::pi * t;
        return 3 * std::sin(p) * std::sin(p / 3) / (p * p);
    };
    const double faktor = double(m) / n;
    const double schmaler = std::min(1.0, faktor); // reducing: the kernel spans 3 target samples
    std::vector<std::vector<std::pair<int, double>>> gewichte(static_cast<std::size_t>(m));
    for (int o = 0; o < m; ++o) {
        const double x = (o + 0.5) / faktor - 0.5;
        const double reichweite = 3 / schmaler;
        double summe = 0;
        for (int i = int(std::ceil(x - reichweite)); i <= int(std::floor(x + reichweite)); ++i) {
            const double g = kern((x - i) * schmaler);
            gewichte[std::size_t(o)].emplace_back(std::clamp(i, 0, n - 1), g);
            summe += g;
        }
        for (auto &[i, g] : gewichte[std::size_t(o)])
            g /= summe;
    }
    return gewichte;
}

// The picture (three 8-bit sRGB bands) resampled to `ziel`, as RGB888.
inline QImage lanczos3(vips::VImage bild, QSize ziel)
{
    size_t laenge = 0;
    void *speicher = bild.write_to_memory(&laenge);
    const QImage quelle(static_cast<const uchar *>(speicher), bild.width(), bild.height(), bild.width() * 3,
                        QImage::Format_RGB888);
    const auto quer = lanczos3Gewichte(quelle.width(), ziel.width());
    const auto hoch = lanczos3Gewichte(quelle.height(), ziel.height());
    std::vector<double> zwischen(static_cast<std::size_t>(quelle.height()) * std::size_t(ziel.width()) * 3);
    for (int y = 0; y < quelle.height(); ++y) {
        const uchar *p = quelle.constScanLine(y);
        for (int x = 0; x < ziel.width(); ++x)
            for (const auto &[i, g] : quer[std::size_t(x)])
                for (int k = 0; k < 3; ++k)
                    zwischen[(std::size_t(y) * std::size_t(ziel.width()) + std::size_t(x)) * 3 + std::size_t(k)] += g * p[i * 3 + k];
    }
    g_free(speicher);
    QImage aus(ziel, QImage::Format_RGB888);
    for (int y = 0; y < ziel.height(); ++y) {
        uchar *q = aus.scanLine(y);
        for (int x = 0; x < ziel.width() * 3; ++x) {
            double s = 0;
            for (const auto &[i, g] : hoch[std::size_t(y)])
                s += g * zwischen[std::size_t(i) * std::size_t(ziel.width()) * 3 + std::size_t(x)];
            q[x] = uchar(std::clamp(std::lround(s), 0L, 255L));
        }
    }
    return aus;
}

} // namespace pruefbild
