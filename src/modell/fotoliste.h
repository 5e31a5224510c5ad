#pragma once

#include "modell/foto.h"

#include <QStringList>
#include <vector>

namespace modell {

// All photos of the column, in command-line order; the index is the photo number.
struct fotoliste
{
    QStringList argumente; // the words whose picture could be opened: argumente[k] is the file of photo k
    std::vector<modell::foto> foto;

    struct unbrauchbar
    {
        QString datei;
        QString grund;
    };

    // One German message listing every unusable file with its reason; empty when there is none.
    static QString meldung(const std::vector<unbrauchbar> &fehler, bool keinesUebrig);
    // The lines of such a message that name the files: "\n• datei: grund" each.
    static QString liste(const std::vector<unbrauchbar> &fehler);
};

} // namespace modell
