#pragma once

#include "seite/seite.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// The receiver's controls of the page, one block written after the page's own script: every point
// as a focusable button over its spot with a German name („Punkt 3 von 12, rot, Bild 2, 0:14“),
// a tap near a point plays the nearest one, „Alle abspielen“ with pause, previous and next, and an
// overview of all points; and it draws the photos and points at device pixels, sharp at every
// pixel ratio. The layout, the canvas's click and the page's own lines stay as they are, and a
// page without the block is the page as it was written before there was one. Its parts are the
// files of empfaenger/, embedded when building.

namespace seite {

// The block for these points, with the page's line ends, starting and ending with a whole line;
// its first line names its version. Each point's length comes from `dauer` or, unset, from its MP3.
QByteArray empfaengerteil(const std::vector<seitenpunkt> &punkte, zeilenende ende);

// A recording's length as the block names it: whole seconds, rounded, at least 1 for any sound;
// -1 when the bytes are no MP3 (the page then asks the browser for the length).
int empfaengerSekunden(QByteArrayView mp3);

// Where a block of this program starts in `text` (the page's lines without their data): the
// start of its first line, or -1.
qsizetype empfaengerteilAnfang(QByteArrayView text);

// Checks a block read from a page (its lines from the first up to the line "</body>", without it)
// against the page's points: a block of this version must be what the writer writes for them,
// one of an earlier version what that version wrote, one of a later version at least carry these
// points' data. Gives the start of the first line that is not, or -1 for a block that is whole.
qsizetype empfaengerteilAbweichung(QByteArrayView block, const std::vector<seitenpunkt> &punkte, zeilenende ende);

} // namespace seite
