#pragma once

// The recovery journals of the data folder of the moment (XDG_DATA_HOME), for tests that link
// the keeping-work room.

#include "erhalt/journal.h"

#include <QDir>
#include <QStringList>

inline QStringList journale()
{
    const QDir d(journalordner());
    QStringList pfade;
    for (const QString &name : d.entryList({QStringLiteral("*.journal")}, QDir::Files))
        pfade << d.filePath(name);
    return pfade;
}

// What the only journal holds; empty when there is none or more than one.
inline journalinhalt einJournal()
{
    const QStringList j = journale();
    return j.size() == 1 ? journalLesen(j.front()) : journalinhalt{};
}
