#pragma once

#include "erhalt/journal.h"
#include "erhalt/journalschreiber.h"
#include "modell/verlauf.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace ton {
struct aufnahmestand;
}

namespace modell {
class aufnahmegriff;
struct fotoliste;
struct sitzung;
}

namespace erhalt {

// A point removed before a crash: an undo brings it back, at `nummer` among the points restored.
struct entfernteaufnahme
{
    journalpunkt punkt; // kennung: a source's point's number among the sources' points, else its old one
    int nummer = 0;
    bool quellpunkt = false; // a source brought it: the source holds its bytes
    std::size_t reihe = 0;   // when it was removed, among its journal's removals
};

// How a working window's session begins, beyond its photos: where the photos came from, the points
// those sources brought, and, after a crash, the recordings a journal kept.
struct sitzungsbeginn
{
    std::vector<journalquelle> quellen; // in photo order; empty: each photo is its own picture file
    // The sources' points still there, in order; kennung: the point's number among all the sources'
    // points (0 … m−1), fotonummer: into the session's photos.
    std::vector<journalpunkt> quellpunkte;
    std::vector<quint64> entfernt;       // numbers of the sources' points that were removed
    std::vector<journalpunkt> aufnahmen; // recordings of a session restored, in the order placed
    std::vector<entfernteaufnahme> entfernteAufnahmen; // of that session, oldest removal first, per journal
    bool ungespeichert = false;          // the points are in no page yet
    std::vector<verwaistesjournal> alte; // the journals restored: they go once the new one holds all
};

// The picture files of a session's photos as journal sources: one photo each, no points.
std::vector<journalquelle> bildquellen(const modell::fotoliste &f);
// A file as the journal names a source: its absolute path, size and time of the last change.
journalquelle quelleVon(const QString &pfad, int fotos, int punkte, std::optional<quint64> pruefsumme = {});

// The recovery journal of one working window: which points it holds under which numbers, what a
// removal and a save change there. Runs on the GUI thread; the writing happens on the writer's.
// A point is written once its recording has finished; a page written is noted with the numbers of
// its points, and the journal goes on: whatever becomes of that page later, the journal still
// holds every recording and where its photos came from.
class sitzungsjournal
{
public:
    // How the journal reads what a point's recording has left: the session room knows what
    // stands behind a handle.
    using leser = std::function<ton::aufnahmestand(const modell::aufnahmegriff &)>;
    sitzungsjournal(const QString &ordner, leser lesen);

    // Places the points of `b` in `s.p` (each with the recording `zurueckholen` makes for it, the
    // sources' points with the one `quellpunkt` makes when given) and writes what the journal must
    // hold from the start: the removals and the recordings restored, the removed ones too. Returns
    // the removals an undo can take back, oldest first.
    using holen = std::function<std::shared_ptr<modell::aufnahmegriff>(const journalpunkt &)>;
    std::vector<modell::aenderung> beginnen(modell::sitzung &s, sitzungsbeginn b, const holen &zurueckholen, const holen &quellpunkt = {});

    // Sources added to the open session (`b.quellen`, photo numbers of `b.quellpunkte` already in
    // the session's): their points are placed in `s.p` behind the others, numbered behind the
    // sources' points so far; the recordings move up behind them, and the journal is written again
    // whole with the new numbers.
    void hinzufuegen(modell::sitzung &s, sitzungsbeginn b, const holen &quellpunkt);

    // A recording's capture has ended and its sound is there: its point is written at once, with
    // the samples, so that it is on the disk before the encoding, which may take a while.
    void klangDa(const modell::sitzung &s, const modell::aufnahmegriff *a);
    // Its worker has ended: the point is written if it is still there, or its MP3 takes the place
    // of the samples written before.
    void aufnahmeFertig(const modell::sitzung &s, const modell::aufnahmegriff *a);
    // A point left the list (e, or an undo of its placing); it may come back (zurueck).
    void entfernt(quint64 kennung);
    // A point came back into the list (an undo of its removal, a redo of its placing): the journal
    // counts it again, and writes what its recording finished meanwhile.
    void zurueck(const modell::sitzung &s, quint64 kennung);
    // The checksum of photo k's file, read after opening: the journal keeps it with the file.
    void pruefsummeGelesen(int foto, quint64 summe);
    // A page was written to `seite.pfad` with the points of these kennungen, in page order.
    void gespeichert(const journalquelle &seite, const std::vector<quint64> &kennungen);
    // The session ends with unsaved work: every point whose worker has ended and that the journal
    // lacks is written, with what the worker left.
    void nachtragen(const modell::sitzung &s);
    void verwerfen(); // the work is saved or discarded: the journal goes

    journalschreiber &schreiber() { return journal; }
    const std::vector<journalquelle> &quellen() const { return quellenDerSitzung; }

private:
    void schreiben(const modell::sitzung &s, int i);
    int stelle(const modell::sitzung &s, const modell::aufnahmegriff *a) const; // the point of a recording, or -1
    quint64 nummerVon(quint64 kennung);

    journalschreiber journal;
    leser lesen;
    std::vector<journalquelle> quellenDerSitzung;
    std::map<quint64, quint64> nummer; // kennung in the point list → number in the journal
    std::set<quint64> imJournal;       // kennungen whose recording the journal holds
    std::set<quint64> nurKlang;        // of those, the ones held as samples until their MP3 is there
    std::set<quint64> entfernteQuellpunkte;  // journal numbers below basis that were removed
    std::vector<journalseite> seiten;        // the pages written, in journal numbers
    quint64 basis = 0; // a recording's number in the journal is basis + its kennung: above the sources' points
};

} // namespace erhalt
