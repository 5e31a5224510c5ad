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

// A photo-like picture: colour gradients, a few sharp edges and fine noise of `rauschen`.
inline vips::VImage fotoAehnlich(int breite, int hoehe, double rauschen = 10)
{
    vips::VImage x = vips::VImage::xyz(breite, hoehe);
    vips::VImage r = x[0] * (255.0 / breite);
    vips::VImage g = x[1] * (255.0 / hoehe);
    vips::VImage b = ((x[0] / 97) % 2) * 160 + 40;
    vips::VImage rausch = vips::VImage::gaussnoise(breite, hoehe, vips::VImage::option()->set("sigma", rauschen));
    return (r.bandjoin(g).bandjoin(b) + rausch).cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}
