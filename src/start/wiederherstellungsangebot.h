#pragma once

#include "erhalt/journal.h"

#include <QString>

#include <vector>

namespace start {

// The journals of sessions that did not end properly, once the user has chosen to restore them.
struct wiederherstellungsangebot
{
    std::vector<erhalt::verwaistesjournal> journale; // locked while this lives
    std::vector<erhalt::journalinhalt> inhalte;      // what each holds, in the same order
    bool unterbrochen = false;               // the program was asked to end before an answer
};

// Looks for such journals in `ordner` and asks whether to restore them. "Verwerfen" removes them;
// without any, nothing is asked. A damaged journal is named in the question (or, with nothing to
// offer, in a message), with where a copy of it is kept.
wiederherstellungsangebot wiederherstellungAnbieten(const QString &ordner);

} // namespace start
