#pragma once

#include "basis/ergebnis.h"
#include "modell/fotoliste.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace bild {

// The photos a file gives, in order; of a document whose pages do not all open, a German sentence
// naming those missing (the others are among the photos). Empty when every page opened.
struct dateifotos
{
    std::vector<modell::foto> fotos;
    QString fehlend{};
};

// Opens a file as the photos it gives: a picture one, a document (PDF) one per page, in order.
// A document with a password or without a page that opens fails with a German sentence saying so.
basis::ergebnis<dateifotos> fotosLaden(const QString &datei);

// Opens a picture file as a photo record (of a document, its first page): its upright size, its format and the state of the file.
// Reads the first bytes and what the decoder needs of the header, never the whole file: a video
// of gigabytes among the photos is told apart by its first bytes.
basis::ergebnis<modell::foto> fotoLaden(const QString &datei);

// A photo whose bytes lie in a storage already, such as one a feedback page held: `datei` names
// where it came from, the media type and the upright size are those the page gave for it. Only
// the first bytes are read, to know the format; the bytes stay where they are, unchanged.
modell::foto fotoAusSpeicher(const QString &datei, const modell::fotobytes &bytes, const QString &medientyp, QSize pixel);

// Opens every argument, many at a time; those that are no usable picture are left out and reported.
modell::fotoliste fotolisteLaden(const QStringList &argumente, std::vector<modell::fotoliste::unbrauchbar> *fehler);

} // namespace bild
