#pragma once

#include "erhalt/sitzungsjournal.h"
#include "erhalt/wiederherstellung.h"
#include "modell/fotoliste.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ablauf {

// The words of a start opened: each a picture file or a page of this program, which of the two
// its content tells. A page gives its photos and points, a damaged one what is still whole.
struct startquellen
{
    modell::fotoliste fotos;       // every photo, in the order of the words and within a page in its order
    erhalt::sitzungsbeginn beginn; // the words as the journal's sources and the pages' points on the photos
    std::vector<modell::fotoliste::unbrauchbar> fehler; // files that opened not at all or not wholly
    bool seitenfehler = false; // one of them is (or looks like) a page: the message speaks of files
};

// The words are read in parallel on Qt's pool; one that gives nothing is left out with its
// reason. The future comes home through QFuture::then with a context object.
QFuture<startquellen> quellenOeffnen(const QStringList &pfade,
                                     std::function<basis::ergebnis<erhalt::geoeffnetequelle>(const QString &)> oeffnen = erhalt::quelleOeffnen);

// The words without those the restored session of `fotos` and `b` holds already: after a crash
// the program is started again as before, and each file opens once. Such a word names one of
// `quellen` still as it was (the files the session was restored from, the journals' sources and
// pages), or is a picture whose bytes are those of a photo the session holds from a page, or a
// page that holds nothing the session lacks. Reads files: for Qt's pool.
QStringList ohneWiederhergestellte(const QStringList &woerter, const std::vector<erhalt::journalquelle> &quellen,
                                   const modell::fotoliste &fotos, const erhalt::sitzungsbeginn &b = {});

// Puts the sources of `neu` after those already in `fotos` and `b` (a restored session's): the
// photo numbers and the numbers of the sources' points go on from there.
void anfuegen(modell::fotoliste &fotos, erhalt::sitzungsbeginn &b, startquellen &&neu);

// One German message naming every file of `q.fehler` with what is wrong; empty when there is none.
QString startmeldung(const startquellen &q, bool keinesUebrig);

} // namespace ablauf
