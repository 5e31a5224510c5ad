#include "modell/foto.h"

QByteArray foto::dataurlKopf() const
{
    return "data:" + medientyp.toLatin1() + ";base64,";
}

QByteArray foto::dataurl() const
{
    return dataurlKopf() + bytes.toBase64();
}

int foto::anzeigehoehe(QSize pixel, int breite)
{
    if (pixel.width() <= 0)
        return 0;
    return static_cast<int>(double(pixel.height()) / double(pixel.width()) * breite);
}

void foto::anzeigen(int breite)
{
    anzeigebreit = breite;
    anzeigehoch = anzeigehoehe(pixel, breite);
}
