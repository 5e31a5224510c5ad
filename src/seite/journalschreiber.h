#pragma once

#include "seite/journal.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QFile;
class QLockFile;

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
    void entfernt(quint64 kennung);
    // After a save the page holds all the work: the journal goes, and the next record starts a
    // new one whose sources are `quellen` (the page just written).
    void neuBeginnen(std::vector<journalquelle> quellen);
    // The work is discarded (or saved and the session ends): the journal goes.
    void verwerfen();

    QString pfad() const { return datei; }
    void abwarten();        // until every record handed over is on the disk
    QString fehler() const; // German: the first write that failed; empty while all went well

private:
    void arbeiten();
    void auftrag(std::function<void()> a);
    void anhaengen(const QByteArray &satz);
    void schliessen();
    void scheitern(const QString &warum);

    QString datei;
    std::unique_ptr<QLockFile> sperre;

    // The thread's own: the open file and the sources of the next new file.
    std::unique_ptr<QFile> offen;
    std::vector<journalquelle> kopfquellen;

    mutable std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> warteschlange;
    bool beschaeftigt = false;
    bool aufhoeren = false;
    QString ersterFehler;
    std::thread faden; // last: starts once everything above exists
};
