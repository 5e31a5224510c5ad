#pragma once

#include "basis/ergebnis.h"
#include "modell/foto.h"
#include "modell/punkt.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QIODevice;

namespace seite {

enum class zeilenende { lf, crlf };
zeilenende plattformZeilenende(); // CR LF on Windows, LF elsewhere

// One photo as the page shows it: its bytes are read from its file while the page is written,
// checked to be the file as it was opened (or, without a file, read from where `ausgelagert`
// says, or taken from `bytes`).
struct seitenfoto
{
    QString name;          // for messages only
    QByteArray medientyp;  // of the embedded bytes, told by their content
    QSize pixel;           // upright pixel size of the source picture
    QString datei;         // the photo's file; empty: the bytes below
    modell::dateistand stand;      // the file when it was opened
    std::optional<quint64> pruefsumme; // of its bytes, when they have been read since
    modell::fotobytes ausgelagert; // without a file: where a page's photo lies
    QByteArray bytes;      // without a file or storage: the bytes themselves (shared, not copied)
    bool alsPng = false;   // a browser cannot draw the format: embed a PNG made while writing
    int blatt = -1;        // a document's page (PDF), drawn at `pixel` from `datei` as a PNG
};

// One point as the page plays it; the number texts of a page read back are written instead of the
// shortest form when set.
struct seitenpunkt : modell::punkt
{
    QByteArray mp3; // the recording's MP3 file; the page writes it as a data URL
    // The recording's length in whole seconds as the receiver's controls name it (see
    // empfaengerteil.h); unset: measured from `mp3`. Only with a length may `mp3` be empty: the
    // page's lines without their data, which the reader compares.
    std::optional<int> dauer{};
};

// Pages are written with the receiver's controls; the form without them is that of every page
// written before there were any, which the page reader still accepts.
enum class seitenform { mitEmpfaengerteil, ohneEmpfaengerteil };

// Writes the feedback page to `ziel` in one pass: the photos' Base64 text is produced piece by
// piece, and a PNG for a format the browser cannot draw exists only while it is being written.
// Stops at the first failure; the caller discards what was written then.
basis::ergebnis<void> seiteSchreiben(QIODevice &ziel, const std::vector<seitenfoto> &fotos,
                              const std::vector<seitenpunkt> &punkte, zeilenende ende,
                              seitenform form = seitenform::mitEmpfaengerteil);

} // namespace seite
