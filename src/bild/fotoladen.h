#pragma once

#include "modell/fotoliste.h"

#include <QString>
#include <QStringList>

#include <vector>

struct fotoergebnis
{
    foto f;
    QString fehler; // empty on success; a German reason otherwise
};

// Opens a picture file as a photo record: its upright size, its format and the state of the file.
// Reads the first bytes and what the decoder needs of the header, never the whole file: a video
// of gigabytes among the photos is told apart by its first bytes.
fotoergebnis fotoLaden(const QString &datei);

// Opens every argument, many at a time; those that are no usable picture are left out and reported.
fotoliste fotolisteLaden(const QStringList &argumente, std::vector<fotoliste::unbrauchbar> *fehler);
