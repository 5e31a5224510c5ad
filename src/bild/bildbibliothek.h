#pragma once

#include "basis/ergebnis.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

// The picture decoder. Pictures are decoded upright (EXIF orientation applied), from the file or
// from bytes in memory, straight to the size they are shown at: the full picture is never held.
namespace bildbibliothek {

void sicherstellen(); // starts the library once per process; safe from any thread

// How many bytes at the start of a file tell whether it is a picture we read, and which.
inline constexpr qsizetype anfangsbytes = 64 * 1024;

struct kopf
{
    QSize groesse;       // upright pixel size; invalid when the bytes are no picture we can read
    QString fehler;      // German reason when invalid
    QString lader;       // the decoder's loader, e.g. "jpegload_buffer"
    QString medientyp;   // told by the content, e.g. "image/png"
};
// From bytes in memory.
kopf kopfLesen(const QByteArray &bytes);
// From a file whose first bytes (up to anfangsbytes) are `anfang`: only a file that they show
// to be a picture is opened by the decoder, which then reads no more than its header.
kopf kopfLesen(const QString &pfad, const QByteArray &anfang);

// The loader that reads a picture starting with `anfang` ("pngload_buffer"); empty when none does.
QString laderErkennen(const QByteArray &anfang);

// The media type of a picture format, told from its first bytes and the loader that reads them.
QString medientyp(const QByteArray &anfang, const QString &lader);

struct skaliert
{
    QImage bild;     // null on failure
    QString fehler;
    bool unvollstaendig = false; // truncated file: the picture shows what could be decoded
};

// Shrink-on-load plus Lanczos3, reducing or enlarging, to exactly breite × hoehe; of that, rows
// von to bis − 1 only (bis −1: to the bottom). `abbruch` stops a long decode early (the result is
// then null).
skaliert skalieren(const QString &pfad, int breite, int hoehe, int von = 0, int bis = -1,
                   const std::atomic<bool> *abbruch = nullptr);
skaliert skalieren(const QByteArray &bytes, int breite, int hoehe, int von = 0, int bis = -1,
                   const std::atomic<bool> *abbruch = nullptr);

// How many megapixels the decoder works through to show the picture `pixel` at `ziel`:
// JPEG shrinks while loading, vector formats draw at the target size, others decode whole.
double dekodierMegapixel(const QString &lader, QSize pixel, QSize ziel);

// The upright picture as PNG, no larger than `hoechstens` (keeping its proportions, never enlarged):
// for the page when a browser cannot draw the original format.
ergebnis<QByteArray> alsPng(const QByteArray &bytes, QSize hoechstens);

} // namespace bildbibliothek
