#pragma once

#include "basis/ergebnis.h"
#include "seite/seite.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QIODevice;

// Reads a feedback page written by this program back into its photos and points. The page is
// only ever parsed: nothing in it is run or fetched. It is read once, through a buffer of fixed
// size, and each photo's and recording's Base64 text is decoded straight into its own bytes, so
// that the memory is what the page holds and not more; a photo's bytes then go to a private
// storage on disk (see fotobytes), so that only the recordings stay in memory. A damaged page gives what is still whole
// and says what is not.

namespace seite {

struct gelesenesfoto
{
    QByteArray medientyp; // as written in its data URL
    QSize pixel;          // width and height as written (the decoder's own when they disagree)
    modell::fotobytes bytes;      // the embedded file, in the page's storage on disk
};

// fotonummer is an index into geleseneseite::fotos; the number texts are exactly as written.
struct gelesenerpunkt : modell::punkt
{
    QByteArray mp3; // the recording
};

// A file recognised as a page of this program by its content, possibly damaged.
struct geleseneseite
{
    zeilenende ende = zeilenende::lf;
    std::vector<gelesenesfoto> fotos;   // the usable ones, in page order
    std::vector<gelesenerpunkt> punkte; // the usable ones, in page order
    QStringList probleme;               // German, one sentence per damage, in page order; empty for an intact page
    // Of a damaged page: what is wrong and what opens, as one German message naming the file, and
    // the same without its name for a list that names it. Both empty for an intact page.
    QString schaden;
    QString schadenOhneNamen;
    std::optional<quint64> pruefsumme; // of the file's bytes (basis/pruefsumme), when it was read to its end

    bool brauchbar() const { return !fotos.empty(); }
};

// Whether the file begins as this program's pages begin: a page, possibly damaged, and no picture.
bool seiteErkennen(const QString &pfad);
bool istSeitenanfang(QByteArrayView anfang); // the first bytes of a file
// A whole file that is the first bytes of a page start and no more: a page cut off in its first lines.
bool istAbgeschnittenerSeitenanfang(QByteArrayView datei);

// A file that cannot be read, or is no page, is a failure whose sentence names the file. Nothing in
// a page makes the reader hold a line of more than 1 MB, a photo of more than 1 GB or a recording
// of more than 256 MB, or read on past 64 MB of lines that are no page's.
basis::ergebnis<geleseneseite> seiteLesen(const QString &pfad);
// `quelle` is a file or a buffer open for reading; `name` stands for it in the messages.
basis::ergebnis<geleseneseite> seiteLesen(QIODevice &quelle, const QString &name);

// What the page writer needs to write the page again: the same bytes when nothing was damaged.
// `name` describes the page in the writer's messages.
std::vector<seitenfoto> seitenfotos(const geleseneseite &s, const QString &name);
std::vector<seitenpunkt> seitenpunkte(const geleseneseite &s);

} // namespace seite
