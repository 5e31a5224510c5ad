#include "bild/vergroessern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace bild {

namespace bildbibliothek {

namespace {

constexpr int abgriffe = 6; // Lanczos3 reaches three source samples either side

struct abgriff
{
    std::array<int, abgriffe> i;
    std::array<float, abgriffe> g;
};

double lanczos3(double t)
{
    t = std::abs(t);
    if (t < 1e-9)
        return 1;
    if (t >= 3)
        return 0;
    const double p = std::numbers::pi * t;
    return 3 * std::sin(p) * std::sin(p / 3) / (p * p);
}

// The source samples and weights of target sample o when n samples grow to m: sample centres
// aligned, as libvips aligns them when it reduces, and the edge sample repeated beyond the edge.
abgriff abgreifen(int n, int m, int o)
{
    const double x = (o + 0.5) * n / m - 0.5;
    const int erster = int(std::floor(x)) - 2;
    abgriff a;
    double summe = 0;
    std::array<double, abgriffe> g;
    for (int j = 0; j < abgriffe; ++j) {
        a.i[std::size_t(j)] = std::clamp(erster + j, 0, n - 1);
        g[std::size_t(j)] = lanczos3(x - (erster + j));
        summe += g[std::size_t(j)];
    }
    for (int j = 0; j < abgriffe; ++j)
        a.g[std::size_t(j)] = float(g[std::size_t(j)] / summe);
    return a;
}

int runden(float v)
{
    // Not negative once clamped: adding a half and cutting off rounds, cheaper than lround per pixel.
    return int(std::clamp(v, 0.0f, 255.0f) + 0.5f); // NOLINT(bugprone-incorrect-roundings)
}

} // namespace

std::pair<int, int> lanczos3Quellzeilen(int quellhoehe, int hoehe, int von, int bis)
{
    return {abgreifen(quellhoehe, hoehe, von).i.front(), abgreifen(quellhoehe, hoehe, bis - 1).i.back() + 1};
}

QImage lanczos3Vergroessern(const QImage &bild, int erste, int quellhoehe, int breite, int hoehe, int von, int bis,
                            const std::atomic<bool> *abbruch)
{
    Q_ASSERT(bild.format() == QImage::Format_RGB32 || bild.format() == QImage::Format_ARGB32_Premultiplied);
    Q_ASSERT(breite >= bild.width() && hoehe >= quellhoehe && von < bis);
    std::vector<abgriff> spalten(static_cast<std::size_t>(breite));
    for (int x = 0; x < breite; ++x)
        spalten[std::size_t(x)] = abgreifen(bild.width(), breite, x);
    QImage aus(breite, bis - von, bild.format());
    if (aus.isNull())
        return {};

    // Each source row enlarged across once, and kept while the target rows that use it are made.
    constexpr int ring = 8;
    const std::size_t zeilenlaenge = std::size_t(breite) * 4;
    std::vector<float> quer(ring * zeilenlaenge);
    std::array<int, ring> inhalt;
    inhalt.fill(-1);
    auto querzeile = [&](int q) {
        float *z = quer.data() + std::size_t(q % ring) * zeilenlaenge;
        if (inhalt[std::size_t(q % ring)] == q)
            return z;
        inhalt[std::size_t(q % ring)] = q;
        const uchar *p = bild.constScanLine(q - erste);
        for (int x = 0; x < breite; ++x) {
            const abgriff &a = spalten[std::size_t(x)];
            float s[4] = {};
            for (int j = 0; j < abgriffe; ++j)
                for (int k = 0; k < 4; ++k)
                    s[k] += a.g[std::size_t(j)] * p[a.i[std::size_t(j)] * 4 + k];
            std::copy(s, s + 4, z + std::size_t(x) * 4);
        }
        return z;
    };

    // In memory B, G, R, A; colour never exceeds alpha in the premultiplied format.
    const bool alpha = bild.hasAlphaChannel();
    for (int y = von; y < bis; ++y) {
        if (abbruch && (y - von) % 32 == 0 && abbruch->load())
            return {};
        const abgriff a = abgreifen(quellhoehe, hoehe, y);
        // Six consecutive rows: the ring holds them all at once.
        std::array<const float *, abgriffe> z;
        for (int j = 0; j < abgriffe; ++j)
            z[std::size_t(j)] = querzeile(a.i[std::size_t(j)]);
        const auto &g = a.g;
        uchar *q = aus.scanLine(y - von);
        for (std::size_t x = 0; x < zeilenlaenge; x += 4) {
            float s[4];
            for (std::size_t k = 0; k < 4; ++k)
                s[k] = g[0] * z[0][x + k] + g[1] * z[1][x + k] + g[2] * z[2][x + k] + g[3] * z[3][x + k]
                       + g[4] * z[4][x + k] + g[5] * z[5][x + k];
            const int deckung = alpha ? runden(s[3]) : 255;
            for (std::size_t k = 0; k < 3; ++k)
                q[x + k] = uchar(std::min(runden(s[k]), deckung));
            q[x + 3] = uchar(deckung);
        }
    }
    return aus;
}

} // namespace bildbibliothek

} // namespace bild
