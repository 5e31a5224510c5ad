#pragma once

#include "basis/ergebnis.h"
#include "modell/punkt.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class QLockFile;

// The recovery journal of one session: where its photos came from, then every finished recording,
// every removal and every page written, each a record of its own with a checksum. A session that
// ends with its work saved or discarded removes its journal; any other end leaves it for the next
// start to offer. Numbers keep their meaning for the journal's whole life: the sources' points are
// 0 … m−1 in source order (m = all their points), recordings go on from m.

namespace erhalt {

// One word of the start, a picture file or a page, as it was when the session read it.
struct journalquelle
{
    QString pfad;         // absolute
    qint64 groesse = -1;  // with the time of the last change, tells a file changed since
    qint64 geaendert = 0; // ms since the epoch
    int fotos = 0;        // the photos it gave, in order
    int punkte = 0;       // the points it brought (a page), in order
    // Of the file's bytes (basis/pruefsumme), once known: a file touched since, or copied back, is
    // still the one that was read.
    std::optional<quint64> pruefsumme{};
};

// A point with its number and its recording: one recorded in the session, or one a source
// brought. The number texts of a page's point are never written to the journal.
struct journalpunkt : modell::punkt
{
    quint64 kennung = 0;
    QByteArray mp3{}; // the recording as MP3; empty when the converter failed
    QByteArray pcm{}; // then the normalised samples, signed 16-bit mono
};

// A page the session wrote: it holds all the session's photos and the points of these numbers,
// in its order.
struct journalseite
{
    journalquelle datei; // fotos: the session's photos; punkte: the number of kennungen
    std::vector<quint64> kennungen;
};

struct journalinhalt
{
    std::vector<journalquelle> quellen;
    std::vector<journalpunkt> punkte;       // the recordings kept and not removed, in the order of their numbers
    std::set<quint64> entfernt;             // every number removed: the sources' points and recordings
    std::set<quint64> entfernteQuellpunkte; // those of them below m
    // The recordings removed and not brought back, oldest removal first: an undo can still.
    std::vector<journalpunkt> entfernteAufnahmen;
    std::vector<quint64> entferntFolge; // every number removed and not brought back, oldest removal first
    std::vector<journalseite> seiten;       // the pages written, oldest first
    bool nachLetzterSeite = false;          // a recording or a removal came after the last page written
    bool abgeschnitten = false;             // the last record was cut off (the crash came mid-write)
    int beschaedigt = 0;                    // records that failed their checksum and were passed over

    quint64 quellpunkte() const; // m
};

// A file that gives nothing at all (unreadable, of a newer version, no journal, its sources lost)
// is a failure; a damaged one gives what is whole and counts the rest (beschaedigt).
basis::ergebnis<journalinhalt> journalLesen(const QString &pfad);

// The records as bytes, so that the writer appends exactly these and the tests can cut them.
namespace journalsatz {
QByteArray anfang(); // the file's first bytes, the version line; the writer puts the sources after it, twice
QByteArray kopf(const std::vector<journalquelle> &quellen);
QByteArray punkt(const journalpunkt &p);
QByteArray entfernt(quint64 kennung);
QByteArray zurueck(quint64 kennung); // the removal of `kennung` undone
QByteArray quellsumme(int quelle, quint64 summe); // source `quelle`'s checksum, once known
QByteArray seite(const journalseite &s);
} // namespace journalsatz

// A journal left by a session that did not end properly. Its lock is held while this lives, so
// that a second start at the same moment does not offer it too; the lock goes with it.
struct verwaistesjournal
{
    QString pfad;
    std::shared_ptr<QLockFile> sperre; // null where none could be made (a full disk): taken all the same
    bool beschaedigt = false; // parts of it were unreadable: a copy is kept aside (beiseitelegen)
    // What a restore could not bring back (photos gone or changed): a journal of its own, written
    // over this one once the new journal holds the rest. Empty: the journal goes.
    QByteArray rest{};
};

// Where the journals live: the user's data folder for the program.
QString journalordner();

// The journals in `ordner` whose sessions ended without saving or discarding. Those that hold
// nothing to restore (a session that recorded nothing, or saved everything in a page that is still
// as written) are removed on the way; so are the locks of sessions that are gone. Those that cannot
// be read at all, or only in part, are kept aside (beiseitelegen); `hinweise` gets a German sentence
// for each, naming the copy.
std::vector<verwaistesjournal> verwaisteJournale(const QString &ordner, QStringList *hinweise = nullptr);

// Keeps a copy of a damaged journal under another name, where no start offers it; the copy's
// name, or empty when none could be made.
QString beiseitelegen(const QString &pfad);

// Why the file is no longer the source the journal named (the end of a sentence about it); empty
// while it is: there, of the same size and time of the last change, or, with its checksum known,
// of the same bytes (a file touched or copied back is the same source).
QString quelleVeraendert(const journalquelle &q);

// Whether the page at `seite` is one another session wrote and noted in its journal in `ordner`
// (a second window in the same folder), still as written; `eigenes` is this session's journal.
bool seiteEinerAnderenSitzung(const QString &ordner, const QString &eigenes, const QString &seite);

// What the start does with a journal once its points are in a new one (or nothing could be
// restored): it goes, or its rest takes its place. The lock is let go.
bool altesJournalErsetzen(verwaistesjournal &alt);

// A journal of the sources `quellen` with the points and removals given: bytes to write as a file.
QByteArray journalBytes(const std::vector<journalquelle> &quellen, const std::vector<journalpunkt> &punkte,
                        const std::set<quint64> &entfernt);

} // namespace erhalt
