#pragma once

#include "basis/ergebnis.h"
#include "ton/aufnahme.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

namespace basis {
class kindabbruch;
}

namespace ablauf {

// The recordings of a page's points, and what the user should hear of them.
struct seitentoene
{
    std::vector<QByteArray> mp3s; // one MP3 file per point; empty for one left out
    std::vector<std::size_t> ausgelassen; // the points whose recording had not finished, in order
    QString hinweis; // German: the points that go with a silent recording; empty when none does
};

// An MP3 for every point: the worker's own; one encoded again from the normalised sound
// when the worker's encoding failed; a short silent MP3 when there is no sound at all.
// `namen` describe the points for the user ("Punkt 2 auf Foto 1 (bild.jpg)"). `abbruch` ends
// those encodings early; the points then count as not encoded. A failure names the point and
// says that the page was not written. A recording that has not finished (its capture held up by a
// sound server that does not answer) leaves its point out: the others are saved all the same, and
// the notice names the one missing.
basis::ergebnis<seitentoene> toeneBeschaffen(const std::vector<ton::aufnahmestand> &toene, const std::vector<QString> &namen,
                                      const QString &konverter, std::chrono::milliseconds frist,
                                      basis::kindabbruch *abbruch = nullptr);

// A quarter of a second of silence at the capture rate.
ton::klang stille();

} // namespace ablauf
