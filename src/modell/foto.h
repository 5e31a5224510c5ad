#pragma once

#include "basis/ergebnis.h"
#include "basis/plattform.h"
#include "modell/fotobytes.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace modell {

// Which state of a file a photo was opened from: any write, replacement or removal since changes it.
using dateistand = basis::plattform::dateikennung;

// One picture of the column. Holds what the layout needs and where its bytes are, never the
// decoded picture: the display copies live in the picture room. A photo of a file holds no bytes
// either; the page reads the file again, checking that it is still the one that was opened. A
// photo read from a page has no file of its own: its bytes lie in the page's storage on disk,
// shared and unchanged, read only while it is decoded or written back as it came.
struct foto
{
    QString datei;        // the path as given on the command line (of a page: the page's)
    fotobytes bytes;      // set for a page's photo; empty for a file's
    QString lader;        // the decoder's name for the format, from the content ("jpegload")
    QString medientyp;    // from the content: the name may lie; of a page's photo, as the page gave it
    QSize pixel;          // upright pixel size of the source picture
    dateistand stand;     // the file when it was opened (none for a page's photo)
    std::optional<quint64> pruefsumme; // of the file's bytes, once read in the background
    int blatt = -1;       // a document's page (PDF), from 0; −1 for a picture

    // The display height at a display width: (height ÷ width) × display width, the quotient
    // first, truncated toward zero. How the window lays the photos out is its view's.
    static int anzeigehoehe(QSize pixel, int breite);

    // The sizes the window and the page can lay out; a picture that does not fit fails with the
    // German reason why it cannot be used.
    static basis::ergebnis<void> groessePruefen(QSize pixel);
    // That reason as a German clause without its full stop, for a sentence that holds it (a
    // damaged page's list); none for a size that fits.
    static std::optional<QString> groessenmangel(QSize pixel);
    static constexpr int hoechstesSeitenverhaeltnis = 100;   // height at most 100 × width
    static constexpr qint64 hoechstePixelzahl = 1000000000; // a thousand megapixels
};

} // namespace modell
