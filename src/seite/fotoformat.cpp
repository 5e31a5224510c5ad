/*
 * Turns the program's photo list into the page's photo entries, in the same order, and decides for
 * each whether its own bytes can go into the page or a PNG must be made. Photos held in memory are
 * judged by their first bytes, those in files by the media type already stored with them.
 */
#include "seite/fotoformat.h"

#include "bild/bildbibliothek.h"
#include "modell/fotoliste.h"

#include <QFileInfo>

namespace seite {

bool browserZeichnetTyp(const QString &medientyp)
{
    // The match is exact: a type not listed here, such as "image/tiff", leads to a PNG.
    static const QStringList zeichnet{QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("image/gif"),
                                      QStringLiteral("image/webp"), QStringLiteral("image/bmp"), QStringLiteral("image/avif")};
    return zeichnet.contains(medientyp);
}

bool browserZeichnet(const QByteArray &bytes, const QString &lader)
{
    return browserZeichnetTyp(bild::bildbibliothek::medientyp(bytes.left(bild::bildbibliothek::anfangsbytes), lader));
}

std::vector<seitenfoto> seitenfotos(const modell::fotoliste &f)
{
    std::vector<seitenfoto> fotos;
    fotos.reserve(f.foto.size());
    for (const modell::foto &bild : f.foto) {
        seitenfoto s;
        s.name = QFileInfo(bild.datei).fileName();
        s.medientyp = bild.medientyp.toLatin1();
        s.pixel = bild.pixel;
        if (bild.bytes) {
            // A page's photo: its bytes go back as they came, no file is read.
            s.ausgelagert = bild.bytes;
            const basis::ergebnis<QByteArray> anfang = bild.bytes.anfang(bild::bildbibliothek::anfangsbytes);
            s.alsPng = !browserZeichnet(anfang ? *anfang : QByteArray(), bild.lader);
        } else {
            s.datei = bild.datei;
            s.stand = bild.stand;
            s.pruefsumme = bild.pruefsumme;
            s.blatt = bild.blatt;
            // `blatt` counts from 0, so 0 already means a document's page, which becomes a PNG
            // whatever its media type.
            s.alsPng = bild.blatt >= 0 || !browserZeichnetTyp(bild.medientyp);
        }
        fotos.push_back(std::move(s));
    }
    return fotos;
}

} // namespace seite
