#include "modell/foto.h"

namespace modell {

int foto::anzeigehoehe(QSize pixel, int breite)
{
    if (pixel.width() <= 0 || breite <= 0)
        return 0;
    const double hoehe = double(pixel.height()) / double(pixel.width()) * breite;
    // Only a picture refused by groessePruefen comes near the limit; never wrap around.
    constexpr double grenze = 1 << 30;
    return hoehe < grenze ? static_cast<int>(hoehe) : int(grenze);
}

std::optional<QString> foto::groessenmangel(QSize pixel)
{
    if (pixel.isEmpty())
        return QStringLiteral("Das Bild hat keine Pixel");
    const qint64 zahl = qint64(pixel.width()) * pixel.height();
    if (zahl > hoechstePixelzahl)
        return QStringLiteral("Das Bild gibt eine Größe von %1 × %2 Pixeln an; Klangmal öffnet Bilder bis %3 Megapixel")
            .arg(pixel.width()).arg(pixel.height()).arg(hoechstePixelzahl / 1000000);
    // The window and the page show every photo at one common width: a strip far taller than wide
    // would be thousands of screens long there, and shrink the whole page to a thread.
    if (qint64(pixel.height()) > qint64(hoechstesSeitenverhaeltnis) * pixel.width())
        return QStringLiteral("Das Bild ist %1 Pixel breit und %2 Pixel hoch; Klangmal zeigt Bilder, die höchstens %3-mal so hoch wie breit sind")
            .arg(pixel.width()).arg(pixel.height()).arg(hoechstesSeitenverhaeltnis);
    return std::nullopt;
}

basis::ergebnis<void> foto::groessePruefen(QSize pixel)
{
    if (const std::optional<QString> mangel = groessenmangel(pixel))
        return basis::fehlschlagen(*mangel + u'.');
    return {};
}

} // namespace modell
