#include "seite/fotoformat.h"

#include "bild/bildbibliothek.h"
#include "modell/fotoliste.h"

#include <QFileInfo>

namespace {

// ISO base media files (HEIF, AVIF) name their brands in the leading "ftyp" box.
bool istAvif(const QByteArray &bytes)
{
    if (bytes.size() < 16 || bytes.mid(4, 4) != "ftyp")
        return false;
    const quint32 boxlaenge = quint32(uchar(bytes[0])) << 24 | quint32(uchar(bytes[1])) << 16
                              | quint32(uchar(bytes[2])) << 8 | quint32(uchar(bytes[3]));
    const qsizetype ende = std::min<qsizetype>(bytes.size(), qsizetype(boxlaenge));
    const QByteArray haupt = bytes.mid(8, 4);
    if (haupt == "avif" || haupt == "avis")
        return true;
    // A generic major brand ("mif1"): AVIF when an AV1 brand is listed and no HEVC one.
    bool av1 = false;
    bool hevc = false;
    for (qsizetype i = 16; i + 4 <= ende; i += 4) {
        const QByteArray marke = bytes.mid(i, 4);
        av1 = av1 || marke == "avif" || marke == "avis";
        hevc = hevc || marke == "heic" || marke == "heix" || marke == "hevc" || marke == "hevx" || marke == "heim"
               || marke == "heis";
    }
    return av1 && !hevc;
}

} // namespace

bool browserZeichnet(const QByteArray &bytes, const QString &lader)
{
    if (lader == QLatin1String("jpegload_buffer") || lader == QLatin1String("pngload_buffer")
        || lader == QLatin1String("gifload_buffer") || lader == QLatin1String("webpload_buffer"))
        return true;
    if (lader == QLatin1String("heifload_buffer"))
        return istAvif(bytes);
    if (lader == QLatin1String("magickload_buffer"))
        return bytes.startsWith("BM"); // BMP comes through the generic loader
    return false;
}

std::vector<seitenfoto> seitenfotos(const fotoliste &f)
{
    std::vector<seitenfoto> ergebnis;
    ergebnis.reserve(f.foto.size());
    for (const ::foto &bild : f.foto) {
        seitenfoto s;
        s.name = QFileInfo(bild.datei).fileName();
        s.medientyp = bild.medientyp.toLatin1();
        s.pixel = bild.pixel;
        s.bytes = bild.bytes;
        s.alsPng = !browserZeichnet(bild.bytes, bildbibliothek::kopfLesen(bild.bytes).lader);
        ergebnis.push_back(std::move(s));
    }
    return ergebnis;
}
