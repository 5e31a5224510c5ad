#include "benchfotos.h"

#include "bild/bildbibliothek.h"

#include <QDir>
#include <QFileInfo>

#include <vips/vips8>

#include <sys/resource.h>

QStringList benchFotos(int anzahl, int breite, int hoehe)
{
    bildbibliothek::sicherstellen();
    const QString ordner = QStringLiteral("/tmp/klangmal-bench-%1x%2").arg(breite).arg(hoehe);
    QDir().mkpath(ordner);
    QStringList pfade;
    for (int i = 0; i < anzahl; ++i) {
        const QString pfad = QStringLiteral("%1/foto%2.jpg").arg(ordner).arg(i, 2, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(pfad)) {
            // Smooth colour fields with fine noise: compresses and decodes like a photo, not like a flat test card.
            vips::VImage x = vips::VImage::xyz(breite, hoehe);
            vips::VImage r = (x[0] * (255.0 / breite) + i * 10) % 256;
            vips::VImage g = (x[1] * (255.0 / hoehe)) % 256;
            vips::VImage b = ((x[0] + x[1]) * (128.0 / (breite + hoehe)) + 64);
            vips::VImage rausch = vips::VImage::gaussnoise(breite, hoehe, vips::VImage::option()->set("sigma", 12.0));
            vips::VImage bild = (r.bandjoin(g).bandjoin(b) + rausch).cast(VIPS_FORMAT_UCHAR);
            bild = bild.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
            bild.jpegsave(pfad.toLocal8Bit().constData(), vips::VImage::option()->set("Q", 85));
        }
        pfade << pfad;
    }
    return pfade;
}

double spitzenRssMb()
{
    rusage nutzung{};
    getrusage(RUSAGE_SELF, &nutzung);
    return nutzung.ru_maxrss / 1024.0;
}

void vollAufloesenUndSkalieren(const QByteArray &bytes, int breite)
{
    vips::VImage bild = vips::VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "").autorot();
    vips::VImage klein = bild.resize(double(breite) / bild.width(), vips::VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
    size_t laenge = 0;
    g_free(klein.write_to_memory(&laenge));
}
