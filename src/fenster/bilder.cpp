#include "fenster/bilder.h"

#include <QtGlobal>

// The resources live in a static library: nothing would pull their object file into the
// program unless something calls its initialiser, and Q_INIT_RESOURCE must stand outside
// any namespace.
static void einbinden()
{
    static const bool eingebunden = [] {
        Q_INIT_RESOURCE(bilder);
        return true;
    }();
    Q_UNUSED(eingebunden);
}

namespace fenster {

namespace bilder {

QString pfad(const QString &name)
{
    einbinden();
    return QStringLiteral(":/bilder/") + name;
}

QImage mikro()
{
    return QImage(pfad(QStringLiteral("mikro.png")), "PNG");
}

QImage anleitung()
{
    return QImage(pfad(QStringLiteral("anleitung.png")), "PNG");
}

QImage anleitung(qreal dpr)
{
    if (dpr <= 1)
        return anleitung();
    // Rendered for the common ratios; any other is resampled from the finest, so lines stay crisp.
    const QSize geraet = (QSizeF(639, 479) * dpr).toSize();
    QImage bild(pfad(QStringLiteral("anleitung@1.5x.png")), "PNG");
    if (bild.size() != geraet) {
        bild = QImage(pfad(QStringLiteral("anleitung@2x.png")), "PNG");
        if (bild.size() != geraet)
            bild = bild.scaled(geraet, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    bild.setDevicePixelRatio(dpr);
    return bild;
}

} // namespace bilder

} // namespace fenster
