#pragma once

#include "basis/ergebnis.h"
#include "ton/klang.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstddef>

namespace basis {
class kindabbruch;
}

namespace ton {

// Runs the converter (no shell, explicit arguments): samples in through a pipe with their format
// named on the command line, MP3 out through a pipe, no encoder settings of ours. A converter that
// hangs is killed after `frist`, one that writes more than an MP3 of the sound can take is killed
// at once, and what it delivers is taken only when it is an MP3 file. `abbruch` lets the caller's
// owner kill it sooner.
basis::ergebnis<QByteArray> alsMp3(const klang &ton, const QString &konverter, std::chrono::milliseconds frist,
                            basis::kindabbruch *abbruch = nullptr);

// The other way, for a recording kept as MP3 only (a journal after a crash, a page): the converter
// decodes it to samples at the capture rate, mono. Its output is bounded by what an MP3 of that
// size can hold; a converter that writes more is killed.
basis::ergebnis<klang> ausMp3(const QByteArray &mp3, const QString &konverter, std::chrono::milliseconds frist,
                       basis::kindabbruch *abbruch = nullptr);

// The most bytes an MP3 of `samples` samples at the capture rate can take: the format's highest
// bit rate, 320 kbit/s, and room for the tags. Two minutes come to less than 5 MB.
qint64 mp3Obergrenze(std::size_t samples);

} // namespace ton
