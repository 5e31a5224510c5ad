#pragma once

#include "modell/punkt.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <set>
#include <vector>

class QLockFile;

// The recovery journal of one session: where its photos came from, then every finished recording
// and every removal, each a record of its own with a checksum. A session that ends with its work
// saved or discarded removes its journal; any other end leaves it for the next start to offer.

// One word of the start, a picture file or a page, as it was when the session read it.
struct journalquelle
{
    QString pfad;         // absolute
    qint64 groesse = -1;  // with the time of the last change, tells a file changed since
    qint64 geaendert = 0; // ms since the epoch
    int fotos = 0;        // the photos it gave, in order
    int punkte = 0;       // the points it brought (a page), in order
};

// A point recorded in the session, with its number and its recording. Points a source brought
// have the numbers 0 … m−1 in source order (m = all their points); recorded ones go on from m.
// The number texts of a page's point are never written to the journal.
struct journalpunkt : punkt
{
    quint64 kennung = 0;
    QByteArray mp3{}; // the recording as MP3; empty when the converter failed
    QByteArray pcm{}; // then the normalised samples, signed 16-bit mono
};

struct journalinhalt
{
    std::vector<journalquelle> quellen;
    std::vector<journalpunkt> punkte;  // recorded and not removed, in the order they were placed
    std::set<quint64> entfernteQuellpunkte; // numbers of the sources' points removed since
    bool abgeschnitten = false;        // a record at the end was cut off (the crash came mid-write)
    QString fehler;                    // German; set when the file is no journal at all
};

journalinhalt journalLesen(const QString &pfad);

// The records as bytes, so that the writer appends exactly these and the tests can cut them.
namespace journalsatz {
QByteArray anfang(); // the file's first bytes
QByteArray kopf(const std::vector<journalquelle> &quellen);
QByteArray punkt(const journalpunkt &p);
QByteArray entfernt(quint64 kennung);
} // namespace journalsatz

// A journal left by a session that did not end properly. Its lock is held while this lives, so
// that a second start at the same moment does not offer it too; the lock goes with it.
struct verwaistesjournal
{
    QString pfad;
    std::shared_ptr<QLockFile> sperre;
};

// Where the journals live: the user's data folder for the program.
QString journalordner();

// The journals in `ordner` whose sessions ended without saving or discarding; empty ones (a
// session that recorded nothing) are removed on the way.
std::vector<verwaistesjournal> verwaisteJournale(const QString &ordner);
