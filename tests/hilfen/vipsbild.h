#pragma once

// Pictures made with libvips; for tests that link it.

#include <QByteArray>

#include <vips/vips8>

// The picture as a file of the format `endung` (".png", ".jpg", …) names, with the saver's options.
inline QByteArray vipsKodiert(const vips::VImage &bild, const char *endung, vips::VOption *optionen = nullptr)
{
    void *speicher = nullptr;
    size_t laenge = 0;
    bild.write_to_buffer(endung, &speicher, &laenge, optionen);
    QByteArray bytes(static_cast<const char *>(speicher), qsizetype(laenge));
    g_free(speicher);
    return bytes;
}
