#pragma once

// The recovery journals of the data folder of the moment (XDG_DATA_HOME), for tests that link
// the keeping-work room.

#include "erhalt/journal.h"

#include <QDir>
#include <QStringList>

inline QStringList journale()
{
    const QDir d(erhalt::journalordner());
    QStringList pfade;
    for (const QString &name : d.entryList({QStringLiteral("*.journal")}, QDir::Files))
        pfade << d.filePath(name);
    return pfade;
}

// What the journal at `pfad` holds; empty when it gives nothing.
inline erhalt::journalinhalt journalOderLeer(const QString &pfad)
{
    basis::ergebnis<erhalt::journalinhalt> j = erhalt::journalLesen(pfad);
    return j ? *std::move(j) : erhalt::journalinhalt{};
}

// What the only journal holds; empty when there is none or more than one.
inline erhalt::journalinhalt einJournal()
{
    const QStringList j = journale();
    return j.size() == 1 ? journalOderLeer(j.front()) : erhalt::journalinhalt{};
}
