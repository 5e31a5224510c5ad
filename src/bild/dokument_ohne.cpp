#include "bild/dokument.h"

// This build has no PDF renderer (the Windows libvips comes without poppler).
namespace dokument {

namespace {

fehlschlag ohne()
{
    return fehlschlagen(QStringLiteral("Diese Fassung von Klangmal öffnet keine PDF-Dokumente. Speichern Sie die Seiten als "
                                       "Bilder (etwa als PNG oder JPEG) und öffnen Sie diese."));
}

} // namespace

ergebnis<std::vector<ergebnis<QSizeF>>> seiten(const QString &)
{
    return ohne();
}

ergebnis<QImage> zeichnen(const QString &, int, QSize, int, int)
{
    return ohne();
}

QByteArray seitenbild(const QString &, int, QSize)
{
    return {};
}

} // namespace dokument
