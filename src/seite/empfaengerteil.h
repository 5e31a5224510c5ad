#pragma once

#include "seite/seite.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// The receiver's controls of the page, one block written after the page's own script: every point
// as a focusable button over its spot with a German name („Punkt 3 von 12, rot, Bild 2, 0:14“),
// a tap near a point plays the nearest one, „Alle abspielen“ with pause, previous and next, and an
// overview of all points. It only adds: the canvas, its drawing and its click stay as they are,
// and a page without the block is the page as it was written before there was one.

// The block for these points, with the page's line ends, starting and ending with a whole line.
// Each point's length comes from `dauer` or, unset, from its MP3.
QByteArray empfaengerteil(const std::vector<seitenpunkt> &punkte, zeilenende ende);

// A recording's length as the block names it: whole seconds, rounded, at least 1 for any sound;
// -1 when the bytes are no MP3 (the page then asks the browser for the length).
int empfaengerSekunden(QByteArrayView mp3);
