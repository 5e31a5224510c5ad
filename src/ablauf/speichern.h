#pragma once

#include "erhalt/journal.h"
#include "seite/seite.h"

#include <QString>

#include <chrono>
#include <memory>
#include <vector>

class kindabbruch;
struct sitzung;
struct punkteliste;

struct speicherergebnis
{
    bool geschrieben = false;
    QString meldung; // German text for the user: the error, or a note such as silent MP3s written; empty when there is nothing to say
    bool anderenOrdnerAnbieten = false; // the folder refused the page; another folder may take it
    journalquelle seite{};              // the page as written: its size, time and checksum

    // The page at zielpfad holds what the session does not, and nothing was written: meldung is
    // the question to ask before replacing it, neuerPfad the free name offered instead.
    bool ersetzenFragen = false;
    QString neuerPfad{};

    // Set by speicherlauf: what the page holds and where it went.
    QString zielpfad{};
    quint64 stand{};                  // punkteliste::stand of the points written
    std::vector<quint64> kennungen{}; // their kennungen, in page order
};

// Key s: writes the feedback page to `zielpfad` from the photos and points of `s`. Waits for
// the recording workers still encoding, all of them within `wartefrist`; one that has not ended
// by then is named in the message and nothing is written. `frist` bounds each encoding done
// here; `abbruch` ends them early, and then nothing is written. A failure leaves the previous
// file as it was. Runs on any thread; blocks.
speicherergebnis speichern(const sitzung &s, const QString &zielpfad, const QString &konverter,
                           std::chrono::milliseconds frist = std::chrono::seconds(60),
                           zeilenende ende = plattformZeilenende(),
                           std::chrono::milliseconds wartefrist = std::chrono::seconds(75),
                           kindabbruch *abbruch = nullptr);

// How s treats a page in its place that holds photos or points the session does not have.
enum class seitenschutz {
    fragen,     // nothing is written; the result asks (ersetzenFragen)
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
seitenrest seiteHaeltMehr(const QString &zielpfad, const sitzung &s, const std::vector<journalquelle> &bekannt);

// The first of feedback-2.html, feedback-3.html, … beside `ziel` that is not there yet.
QString freierName(const QString &ziel);

// Key s with `schutz` for a page in the way; otherwise as speichern.
speicherergebnis speichernGeschuetzt(const sitzung &s, const QString &zielpfad, seitenschutz schutz,
                                     const std::vector<journalquelle> &bekannt, const QString &konverter,
                                     std::chrono::milliseconds frist, zeilenende ende,
                                     std::chrono::milliseconds wartefrist, kindabbruch *abbruch);

// The points as the page shows them, numbered from 0 in list order, with one data URL each.
std::vector<seitenpunkt> seitenpunkte(const punkteliste &p, const std::vector<std::shared_ptr<const QByteArray>> &dataurls);

// Streams the page into a QSaveFile at `zielpfad`: the file is replaced only by a complete page.
// A `zielpfad` that is a symbolic link of another user's is refused: it may point at any file of ours.
speicherergebnis seiteSpeichern(const QString &zielpfad, const std::vector<seitenfoto> &fotos,
                                const std::vector<seitenpunkt> &punkte, zeilenende ende);
