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

// Reads a picture file into a photo record: its bytes, its media type and its upright size.
fotoergebnis fotoLaden(const QString &datei);

// A photo whose bytes are in memory already, such as one a feedback page held: `datei` names
// where it came from, the media type and the upright size are those the page gave for it.
foto fotoAusSpeicher(const QString &datei, const QByteArray &bytes, const QString &medientyp, QSize pixel);

// Loads every argument; those that are no usable picture are left out and reported.
// The files are read in parallel: a start with fifty photos waits for the slowest disk, not the sum.
fotoliste fotolisteLaden(const QStringList &argumente, std::vector<fotoliste::unbrauchbar> *fehler);
