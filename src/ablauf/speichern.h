#pragma once

#include "basis/ergebnis.h"
#include "erhalt/journal.h"
#include "seite/seite.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace basis {
class kindabbruch;
}

namespace modell {
struct sitzung;
struct punkteliste;
}

namespace ablauf {

// A page written: where and as what (`seite`), and what the user should hear of it: the points
// that went with a silent recording, a page in the way kept; empty when there is nothing to tell.
struct seitegespeichert
{
    QString hinweis;
    erhalt::journalquelle seite{}; // the page as written: its path, size, time and checksum
    // For the window's notice: the page is too large to send, or its photos tell where they were
    // taken or by whom, and the way out (versandhinweis); empty when neither holds.
    QString versand{};
    // The session's points left out because their recording had not finished, by their place in
    // the list; the page holds the others in order.
    std::vector<std::size_t> ausgelassen{};
};

// How the photos go into the page: as they are (the page s writes), or re-encoded for screens
// (the page to send, verschicken.h).
enum class fotoform { original, zumVerschicken };

// Key s: writes the feedback page to `zielpfad` from the photos and points of `s`. Waits for
// the recording workers still encoding, all of them within `wartefrist`; one that has not ended
// by then is left out of the page and named in the message (`ausgelassen`). `frist` bounds each encoding done
// here; `abbruch` ends them early, and then nothing is written. A failure leaves the previous
// file as it was; it is of the kind `ort` when another folder may take the page. The page goes
// into place under a lock beside it (".feedback.html.sperre"), which every save of this program
// takes from its last look at the page there. Runs on any thread; blocks.
basis::ergebnis<seitegespeichert> speichern(const modell::sitzung &s, const QString &zielpfad, const QString &konverter,
                                     std::chrono::milliseconds frist = std::chrono::seconds(60),
                                     seite::zeilenende ende = seite::plattformZeilenende(),
                                     std::chrono::milliseconds wartefrist = std::chrono::seconds(75),
                                     basis::kindabbruch *abbruch = nullptr, fotoform form = fotoform::original);

// How s treats a page in its place that holds photos or points the session does not have.
enum class seitenschutz {
    fragen,     // nothing is written; the failure, of the kind `belegt`, is the question
    ausweichen, // the page stays, the session's goes under a free name (freierName)
    keiner,     // replaced: the user said so
};

// What a page holds beyond a session.
struct seitenrest
{
    int fotos = 0;  // photos whose bytes none of the session's photos has
    int punkte = 0; // points no point of the session matches: the same photo, place and colour
    bool leer() const { return fotos == 0 && punkte == 0; }
};

// What the page at `zielpfad` holds that `s` lacks. Nothing when there is no such file, when it
// is one of `bekannt` (a page the session opened or wrote) still as it was, or no page of this
// program. Reads the page: runs on the save's thread.
seitenrest seiteHaeltMehr(const QString &zielpfad, const modell::sitzung &s, const std::vector<erhalt::journalquelle> &bekannt);

// The first of feedback-2.html, feedback-3.html, … beside `ziel` that is not there yet.
QString freierName(const QString &ziel);

// Whether the page at a path is one another session wrote (a second window in the same folder).
// Called on the save's thread: it may read every journal of the data folder.
using seiteEinerAnderen = std::function<bool(const QString &zielpfad)>;

// Key s with `schutz` for a page in the way: one another session wrote (`vonAnderer`, looked at
// first), or one that holds more than `s`; otherwise as speichern. The page in place is looked at
// before the recordings are waited for and again under the lock, right before the page goes into
// place: a page another window saved meanwhile is asked about too. With `ausweichen` the page
// written may be freierName(zielpfad): seite.pfad says where it went.
basis::ergebnis<seitegespeichert> speichernGeschuetzt(const modell::sitzung &s, const QString &zielpfad, seitenschutz schutz,
                                               const std::vector<erhalt::journalquelle> &bekannt,
                                               const seiteEinerAnderen &vonAnderer, const QString &konverter,
                                               std::chrono::milliseconds frist, seite::zeilenende ende,
                                               std::chrono::milliseconds wartefrist, basis::kindabbruch *abbruch);

// The points as the page shows them, numbered from 0 in list order, with one MP3 each.
std::vector<seite::seitenpunkt> seitenpunkte(const modell::punkteliste &p, const std::vector<QByteArray> &mp3s);

// Streams the page into a QSaveFile at `zielpfad`: the file is replaced only by a complete page.
// A `zielpfad` that is a symbolic link of another user's is refused: it may point at any file of ours.
// Gives the page as written.
basis::ergebnis<erhalt::journalquelle> seiteSpeichern(const QString &zielpfad, const std::vector<seite::seitenfoto> &fotos,
                                       const std::vector<seite::seitenpunkt> &punkte, seite::zeilenende ende);

} // namespace ablauf
