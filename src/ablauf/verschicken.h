#pragma once

#include "ablauf/speichern.h"
#include "modell/fotoliste.h"

#include <QString>

#include <chrono>
#include <vector>

// The page to send: the same points, recordings and layout as the page s writes, each photo
// re-encoded for screens (bildbibliothek::fuerBildschirme: at most 2560 pixels, JPEG at the
// quality that keeps 40 dB, PNG where it is transparent, without metadata). The page s writes
// keeps its photos' bytes as they are.

namespace ablauf {

// The send page's default name beside the page `seite`: "…/Aufsatz.html" → "…/Aufsatz-klein.html".
QString versandname(const QString &seite);

// Whether two paths name the same file (of files that are not there yet: the same path).
bool gleicheDatei(const QString &a, const QString &b);

// The photos re-encoded, many at a time on Qt's pool; a photo whose file changed since it was
// opened, or that does not decode, fails with a sentence naming it. Blocks: for the save's thread.
basis::ergebnis<std::vector<seite::seitenfoto>> versandfotos(const modell::fotoliste &f);

// Writes the page to send to `zielpfad` from the photos and points of `s`, as speichern does the
// page of s; the session's own page is not touched.
basis::ergebnis<seitegespeichert> zumVerschickenSpeichern(const modell::sitzung &s, const QString &zielpfad, const QString &konverter,
                                                   std::chrono::milliseconds frist = std::chrono::seconds(60),
                                                   seite::zeilenende ende = seite::plattformZeilenende(),
                                                   std::chrono::milliseconds wartefrist = std::chrono::seconds(75),
                                                   basis::kindabbruch *abbruch = nullptr);

// Without a window: the page of this program at `seite` written for sending to `ziel`. A file
// that is no page, a damaged page and a target that is the page itself fail with a German sentence
// naming them. Blocks.
basis::ergebnis<seitegespeichert> seiteVerschicken(const QString &seite, const QString &ziel);

// What the notice of a save adds when the page is too large for e-mail (over 20 MB) or its
// photos carry a location or a person's name, with the way out; empty when neither holds. Reads
// the photos' headers: for the save's thread.
inline constexpr qint64 versandgrenze = qint64(20) * 1000 * 1000;
QString versandhinweis(const QString &seite, qint64 bytes, const modell::fotoliste &f);

} // namespace ablauf
