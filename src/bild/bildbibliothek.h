#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The picture decoder. Every picture is decoded from its file's bytes, upright (EXIF orientation
// applied), so that nothing but the bytes has to stay in memory.
namespace bildbibliothek {

void sicherstellen(); // starts the library once per process; safe from any thread

struct kopf
{
    QSize groesse;       // upright pixel size; invalid when the bytes are no picture we can read
    QString fehler;      // German reason when invalid
    QString lader;       // the decoder's loader, e.g. "jpegload_buffer"
};
kopf kopfLesen(const QByteArray &bytes);

struct ergebnis
{
    QImage bild;     // null on failure
    QString fehler;
    bool unvollstaendig = false; // truncated file: the picture shows what could be decoded
};

// Shrink-on-load plus Lanczos3 to exactly breite × hoehe.
ergebnis skalieren(const QByteArray &bytes, int breite, int hoehe);

// The whole upright picture (for the page when a browser could not draw the original format).
QByteArray alsPng(const QByteArray &bytes, QString *fehler = nullptr);

} // namespace bildbibliothek
