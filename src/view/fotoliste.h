#pragma once

#include "view/foto.h"

#include <QStringList>
#include <vector>

// All photos of the column, in command-line order; the index is the photo number.
struct fotoliste
{
    QStringList argumente; // the words whose picture could be opened: argumente[k] is the file of photo k
    std::vector<::foto> foto;

    struct unbrauchbar
    {
        QString datei;
        QString grund;
    };

    // Loads every argument; those that are no usable picture are left out and reported.
    // The files are read in parallel: a start with fifty photos waits for the slowest disk, not the sum.
    static fotoliste laden(const QStringList &argumente, std::vector<unbrauchbar> *fehler);

    // One German message listing every unusable file with its reason; empty when there is none.
    static QString meldung(const std::vector<unbrauchbar> &fehler, bool keinesUebrig);
};
