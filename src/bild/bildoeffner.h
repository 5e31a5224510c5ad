#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

#include <vips/vips8>

namespace bild {

// One picture opened for decoding, from a file or from bytes in memory. The loader its first
// bytes named chooses how: libvips reads what it needs where the picture lies (a JPEG shrinks
// while it loads); a BMP, which libvips reads only through ImageMagick (refusing it from a file
// here, missing in the Windows build), Qt's reader decodes, whole and once. Failures are thrown
// as vips::VError, with the library's own words.
class bildoeffner
{
public:
    bildoeffner(const QString &pfad, QString lader);
    bildoeffner(const QByteArray &bytes, QString lader); // the bytes outlive the opener
    ~bildoeffner();
    bildoeffner(const bildoeffner &) = delete;
    bildoeffner &operator=(const bildoeffner &) = delete;

    // The picture as stored, its pixels decoded when asked for (a BMP's already are).
    vips::VImage kopf();
    // Upright, from the header alone.
    QSize groesse();
    // vips' thumbnail (shrink-on-load where the format allows it, then Lanczos3) within
    // breite × hoehe as `wie` says. `genau`: a truncated file fails instead of showing what it
    // has; `aufrichten`: turned by the EXIF orientation (a PDF shows its JPEGs as stored).
    vips::VImage verkleinert(int breite, int hoehe, VipsSize wie, bool genau = false, bool aufrichten = true);
    // Whether the picture can carry metadata (EXIF, XMP, IPTC) that libvips reads.
    bool mitMetadaten() const;

private:
    vips::VImage bmp();

    const QString *pfad = nullptr;
    const QByteArray *bytes = nullptr;
    QString lader;
    VipsBlob *blob = nullptr;
    std::optional<vips::VImage> dekodiert;
};

// libvips takes file names in UTF-8 everywhere: on Windows it opens them through the wide calls.
QByteArray vipsName(const QString &pfad);

// The picture's size upright: orientations 5 to 8 turn the stored picture by 90 degrees.
QSize aufrecht(const vips::VImage &bild);

// The Qt picture's pixels as four 8-bit bands in memory of libvips' own.
vips::VImage rgbaKopie(const QImage &bild);

} // namespace bild
