#include "bild/dokument.h"

namespace bild {

// This build has no PDF renderer (the Windows libvips comes without poppler).
namespace dokument {

namespace {

basis::fehlschlag ohne()
{
    return basis::fehlschlagen(QStringLiteral("Diese Fassung von Klangmal öffnet keine PDF-Dokumente. Speichern Sie die Seiten als "
                                       "Bilder (etwa als PNG oder JPEG) und öffnen Sie diese."));
}

} // namespace

basis::ergebnis<std::vector<basis::ergebnis<QSizeF>>> seiten(const QString &)
{
    return ohne();
}

basis::ergebnis<QImage> zeichnen(const QString &, int, QSize, int, int)
{
    return ohne();
}

QByteArray seitenbild(const QString &, int, QSize)
{
    return {};
}

} // namespace dokument

} // namespace bild
