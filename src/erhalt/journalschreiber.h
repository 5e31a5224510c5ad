#pragma once

#include "basis/auftragsfaden.h"
#include "erhalt/journal.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QFile;
class QLockFile;
struct klang;

// Writes a session's recovery journal on a thread of its own: the window hands over a record and
// goes on; the thread appends it and flushes it to the disk before it takes the next. Nothing is
// written until the first record, so a session that records nothing leaves no file.
class journalschreiber
{
public:
    // Takes the session's own lock in `ordner`, so that no other start takes the journal for
    // an orphan while this session lives.
    journalschreiber(const QString &ordner, std::vector<journalquelle> quellen);
    ~journalschreiber(); // writes what is queued and joins; the file stays unless verwerfen() came first
    journalschreiber(const journalschreiber &) = delete;
    journalschreiber &operator=(const journalschreiber &) = delete;

    void punkt(journalpunkt p);
    // A recording as its worker left it: the MP3 in its data URL, or, when the encoding failed,
    // the normalised sound. The record's bytes are made on the journal's thread; `ort` gives the
    // rest of the point.
    void aufnahme(journalpunkt ort, std::shared_ptr<const QByteArray> dataurl, std::shared_ptr<const klang> ton);
    void entfernt(quint64 kennung);
    // Once every record handed over before this is on the disk: removes the journal at `pfad`
    // (one whose points a restore took over) and lets go of its lock. After a failed write the
    // old journal stays, to be offered again.
    void altesEntfernen(QString pfad, std::shared_ptr<QLockFile> sperre);
    // After a save the page holds all the work: the journal goes, and the next record starts a
    // new one whose sources are `quellen` (the page just written).
    void neuBeginnen(std::vector<journalquelle> quellen);
    // The work is discarded (or saved and the session ends): the journal goes.
    void verwerfen();

    QString pfad() const { return datei; }
    void abwarten();        // until every record handed over is on the disk
    QString fehler() const; // German: the first write that failed; empty while all went well
    // Called once, on the journal's thread, with that sentence when a write fails.
    void beimScheitern(std::function<void(const QString &)> f);

private:
    void anhaengen(const QByteArray &satz);
    void schliessen();
    void scheitern(const QString &warum);

    QString datei;
    std::unique_ptr<QLockFile> sperre;

    // The thread's own: the open file and the sources of the next new file.
    std::unique_ptr<QFile> offen;
    std::vector<journalquelle> kopfquellen;

    mutable std::mutex m; // the first failure and whom to tell
    QString ersterFehler;
    std::function<void(const QString &)> scheiternMelden;
    auftragsfaden faden; // last: starts once everything above exists
};
