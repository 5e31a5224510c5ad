// How sharp a photo is on the screen: a screenshot's rectangle at device pixels against the photo
// resampled with Lanczos3 to that size, by its definition (tests/hilfen/lanczos3.h).
//   schaerfe_messen FOTO BILDSCHIRM.png X Y BREITE HOEHE
// Prints the PSNR in dB, the best of the rectangle and its neighbours one pixel away (engines
// round a fractional place either way), and where that was.
#include "lanczos3.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 7 || VIPS_INIT(argv[0])) {
        std::fprintf(stderr, "Aufruf: schaerfe_messen FOTO BILDSCHIRM.png X Y BREITE HOEHE\n");
        return 2;
    }
    const QSize groesse(std::atoi(argv[5]), std::atoi(argv[6]));
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
    vips::VImage foto = vips::VImage::new_from_file(argv[1]).autorot().colourspace(VIPS_INTERPRETATION_sRGB);
    if (foto.bands() > 3)
        foto = foto.extract_band(0, vips::VImage::option()->set("n", 3));
    const QImage soll = pruefbild::lanczos3(foto.cast(VIPS_FORMAT_UCHAR), groesse);
    const QImage bildschirm(QString::fromLocal8Bit(argv[2]));
    if (bildschirm.isNull()) {
        std::fprintf(stderr, "%s ist kein Bild\n", argv[2]);
        return 1;
    }
    double beste = -1;
    int bx = 0, by = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QRect r(x + dx, y + dy, groesse.width(), groesse.height());
            if (!bildschirm.rect().contains(r))
                continue;
            const double db = psnr(bildschirm.copy(r), soll);
            if (db > beste) {
                beste = db;
                bx = dx;
                by = dy;
            }
        }
    if (beste < 0) {
        std::fprintf(stderr, "Das Rechteck liegt nicht im Bildschirmfoto (%d × %d)\n", bildschirm.width(), bildschirm.height());
        return 1;
    }
    std::printf("%.2f %d %d\n", beste, bx, by);
    return 0;
}
