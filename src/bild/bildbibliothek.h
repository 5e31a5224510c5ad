#pragma once

#include "basis/ergebnis.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <vector>

namespace bild {

// The picture decoder. Pictures are decoded upright (EXIF orientation applied), from the file or
// from bytes in memory, straight to the size they are shown at: the full picture is never held.
namespace bildbibliothek {

void sicherstellen(); // starts the library once per process; safe from any thread

// How many bytes at the start of a file tell whether it is a picture we read, and which.
inline constexpr qsizetype anfangsbytes = 64 * 1024;

struct kopf
{
    QSize groesse;       // upright pixel size, never empty
    QString lader;       // the decoder's loader, e.g. "jpegload_buffer"
    QString medientyp;   // told by the content, e.g. "image/png"
};
// Bytes that are no picture we can read fail. From bytes in memory:
basis::ergebnis<kopf> kopfLesen(const QByteArray &bytes);
// From a file whose first bytes (up to anfangsbytes) are `anfang`: only a file that they show
// to be a picture is opened by the decoder, which then reads no more than its header.
basis::ergebnis<kopf> kopfLesen(const QString &pfad, const QByteArray &anfang);

// A document (PDF) rather than a picture: each of its pages becomes a photo of its own.
bool istDokument(const QByteArray &anfang);

// The longer side, in pixels, of a document's page as Klangmal renders it for the page it saves:
// 2560 is an A4 page at 220 dpi (1810 × 2560), sharp where the page's canvas is 0.7 × a browser
// window up to 2586 device pixels wide; the window draws the page from the document at its own
// device pixels instead, whatever their number.
inline constexpr int blattPixel = 2560;

// Each page's upright size at that scale, in order; a page that cannot be read fails alone. A
// document with a password, without pages or that cannot be read fails with a German sentence
// saying so.
basis::ergebnis<std::vector<basis::ergebnis<QSize>>> blaetterLesen(const QString &pfad);

// The loader that reads a picture starting with `anfang` ("pngload_buffer"); empty when none does.
// BMP is read by Qt's image reader ("bmpload"): libvips has no loader of its own for it.
QString laderErkennen(const QByteArray &anfang);

// The media type of a picture format, told from its first bytes and the loader that reads them.
QString medientyp(const QByteArray &anfang, const QString &lader);

struct skaliert
{
    QImage bild;                 // never null
    bool unvollstaendig = false; // truncated file: the picture shows what could be decoded
};

// Shrink-on-load plus Lanczos3, reducing or enlarging, to exactly breite × hoehe; of that, rows
// von to bis − 1 only (bis −1: to the bottom). `abbruch` stops a long decode early: the failure
// is then of the kind abgebrochen. A picture that does not decode fails with a German sentence
// naming the cause (the decoder's own text goes to stderr), which the caller shows after the
// file's name. A file is read with the loader its first bytes named (kopf::lader); `blatt` ≥ 0:
// that page of a document, made at the target size.
basis::ergebnis<skaliert> skalieren(const QString &pfad, const QString &lader, int breite, int hoehe, int von = 0, int bis = -1,
                             const std::atomic<bool> *abbruch = nullptr, int blatt = -1);
basis::ergebnis<skaliert> skalieren(const QByteArray &bytes, int breite, int hoehe, int von = 0, int bis = -1,
                             const std::atomic<bool> *abbruch = nullptr);

// How many megapixels the decoder works through to show the picture `pixel` at `ziel`:
// JPEG shrinks while loading, vector formats draw at the target size, others decode whole.
double dekodierMegapixel(const QString &lader, QSize pixel, QSize ziel);

// The upright picture as PNG, no larger than `hoechstens` (keeping its proportions, never enlarged):
// for the page when a browser cannot draw the original format.
basis::ergebnis<QByteArray> alsPng(const QByteArray &bytes, QSize hoechstens);
// Page `blatt` of the document at `pfad`, drawn at exactly `groesse`, as PNG on white.
basis::ergebnis<QByteArray> blattAlsPng(const QString &pfad, int blatt, QSize groesse);

// A photo as the page to send carries it: upright, in sRGB, at most bildschirmPixel on its longer
// side (never enlarged), without metadata (EXIF, XMP, IPTC, colour profiles); JPEG at the lowest
// quality that keeps bildschirmDb against the resample it was made from, PNG where it has
// transparency.
inline constexpr int bildschirmPixel = 2560;
inline constexpr double bildschirmDb = 41; // 40 dB against a full Lanczos3, with a margin for the resample
struct bildschirmfassung
{
    QByteArray bytes;
    QString medientyp; // "image/jpeg" or "image/png"
    QSize pixel;
    int qualitaet = 0; // of the JPEG; 0 for a PNG
    double db = 0;     // against the resample
};
basis::ergebnis<bildschirmfassung> fuerBildschirme(const QByteArray &bytes);
// From a picture file read with its loader, or (blatt ≥ 0) a document's page made at `blattgroesse`.
basis::ergebnis<bildschirmfassung> fuerBildschirme(const QString &pfad, const QString &lader, int blatt = -1, QSize blattgroesse = {});

// What a picture's metadata says about people: where it was taken (GPS), whose it is (the
// artist, author or owner fields of EXIF, XMP and IPTC). Read from its header only.
struct privates
{
    bool ort = false;
    bool person = false;
};
privates privatesLesen(const QByteArray &anfang);
privates privatesLesen(const QString &pfad);

} // namespace bildbibliothek

} // namespace bild
