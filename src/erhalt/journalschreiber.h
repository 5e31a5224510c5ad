#pragma once

#include "basis/auftragsfaden.h"
#include "erhalt/journal.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class QFile;
class QLockFile;

namespace ton {
struct klang;
}

namespace erhalt {

// Writes a session's recovery journal on a thread of its own: the window hands over a record and
// goes on; the thread appends it and flushes it to the disk before it takes the next. Nothing is
// written until the first record, so a session that records nothing leaves no file.
// A recording as the journal receives it: its point and number, and what its worker left.
struct journalaufnahme
{
    journalpunkt ort;
    QByteArray mp3; // empty when the encoding failed
    std::shared_ptr<const ton::klang> ton;
};

class journalschreiber : public QObject
{
    Q_OBJECT
public:
    // Takes the session's own lock in `ordner`, so that no other start takes the journal for
    // an orphan while this session lives. Without it no journal is written: the first record
    // tells why (beimScheitern).
    journalschreiber(const QString &ordner, std::vector<journalquelle> quellen);
    ~journalschreiber() override; // writes what is queued and joins; the file stays unless verwerfen() came first

    void punkt(journalpunkt p);
    // A recording as its worker left it: its MP3 file, or, when the encoding failed (`mp3` empty),
    // the normalised sound. The record is made on the journal's thread; `ort` gives the rest of
    // the point.
    void aufnahme(journalpunkt ort, QByteArray mp3, std::shared_ptr<const ton::klang> ton);
    void entfernt(quint64 kennung);
    void zurueck(quint64 kennung); // a removal undone
    void quellsumme(int quelle, quint64 summe); // the checksum of source `quelle`, once known
    void seite(journalseite s);                 // a page was written with these points
    // Once every record handed over before this is on the disk: the journal a restore took its
    // points from goes (or, when a restore left a rest, the rest takes its place), and its lock is
    // let go. After a failed write the old journal stays, to be offered again.
    void altesErsetzen(verwaistesjournal alt);
    // The journal begins anew with the sources `quellen`, before its first record.
    void neuBeginnen(std::vector<journalquelle> quellen);
    // Sources were added, and the numbers of the recordings moved up behind their points: the
    // journal is written again whole, with these records in their new numbers (pages, removals,
    // recordings, in that order), and takes the old file's place only once it is on the disk.
    // Before the first record only the sources change.
    void neuSchreiben(std::vector<journalquelle> quellen, std::vector<journalseite> seiten, std::vector<quint64> entfernt,
                      std::vector<journalaufnahme> aufnahmen);
    // The work is discarded (or saved and the session ends): the journal goes, and a record
    // handed over after this (a recording's late report) does not bring it back.
    void verwerfen();

    QString pfad() const { return datei; }
    void abwarten();        // until every record handed over is on the disk
    QString fehler() const; // German: the first write that failed; empty while all went well

Q_SIGNALS:
    // Once, on the journal's thread, with that sentence when a write fails.
    void gescheitert(const QString &satz);

private:
    void anhaengen(const QByteArray &satz);
    void schliessen();
    void scheitern(const QString &satz);

    QString datei;
    QString sperrdatei;
    std::unique_ptr<QLockFile> sperre;
    QString ohneSperre; // why no lock could be made: the journal stays unwritten

    // The thread's own: the open file and the sources of the next new file.
    std::unique_ptr<QFile> offen;
    std::vector<journalquelle> kopfquellen;
    bool verworfen = false;

    mutable std::mutex m; // the first failure
    QString ersterFehler;
    basis::auftragsfaden faden; // last: starts once everything above exists
};

} // namespace erhalt
