#pragma once

#include "basis/ergebnis.h"
#include "modell/fotoliste.h"

#include <QString>
#include <QStringList>

#include <vector>

// Opens a file as the photos it gives: a picture one, a document (PDF) one per page, in order.
// A document with a password or without pages fails with a German sentence saying so.
ergebnis<std::vector<foto>> fotosLaden(const QString &datei);

// Opens a picture file as a photo record (of a document, its first page): its upright size, its format and the state of the file.
// Reads the first bytes and what the decoder needs of the header, never the whole file: a video
// of gigabytes among the photos is told apart by its first bytes.
ergebnis<foto> fotoLaden(const QString &datei);

// A photo whose bytes lie in a storage already, such as one a feedback page held: `datei` names
// where it came from, the media type and the upright size are those the page gave for it. Only
// the first bytes are read, to know the format and what its metadata tell; the bytes stay where
// they are, unchanged.
foto fotoAusSpeicher(const QString &datei, const fotobytes &bytes, const QString &medientyp, QSize pixel);

// Opens every argument, many at a time; those that are no usable picture are left out and reported.
fotoliste fotolisteLaden(const QStringList &argumente, std::vector<fotoliste::unbrauchbar> *fehler);
