#pragma once

#include <QtGlobal>

#include <vector>

namespace ton {

// The capture settings of every recording, and the one sample rate of every sound.
inline constexpr int abtastrate = 22050;
inline constexpr int pufferFrames = 1024;

// A recording: signed 16-bit mono samples at `abtastrate`.
struct klang
{
    std::vector<qint16> samples;
};

// The loudest sample's magnitude, before any normalising.
int spitzenwert(const std::vector<qint16> &samples);

// A recording whose peak stays at or below -60 dBFS (32767 × 10^(-3) ≈ 32.8) carries no speech:
// a muted or wrong microphone delivers digital silence or little more.
inline constexpr int stummGrenze = 32;

// Peak normalisation to -0.1 dBFS: the loudest sample becomes 32,392 in magnitude. Silence stays
// silence.
klang normalisiert(std::vector<qint16> samples);

} // namespace ton
