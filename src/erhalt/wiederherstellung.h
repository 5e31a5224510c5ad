#pragma once

#include "erhalt/journal.h"
#include "erhalt/sitzungsjournal.h"
#include "modell/fotoliste.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <vector>

// Bringing back the work of sessions that did not end properly: their sources opened again, the
// points of the sources and the recordings of the journals placed on them. Nothing a journal
// holds is given up: what cannot come back now stays for a later start.

namespace erhalt {

// What the orphaned journals hold, as the start's question names it.
struct journalumfang
{
    int kommentare = 0; // every point the restored window will show
    int bilder = 0;     // every photo of the sessions' sources
};
journalumfang umfang(const std::vector<journalinhalt> &journale);

// "Klangmal wurde nicht ordnungsgemäß beendet. N Kommentare zu M Bildern wiederherstellen?"
QString wiederherstellungsfrage(journalumfang u);

// One source of a session opened again.
struct geoeffnetequelle
{
    std::vector<modell::foto> fotos;          // the photos it gives, in order
    std::vector<journalpunkt> punkte; // the points it brings, in order; fotonummer within `fotos`
    bool seite = false;               // a page of this program; a damaged one still gives what is whole
    std::optional<quint64> pruefsumme{}; // of a page's bytes, read on the way
    // Of a damaged page, or a document with pages that do not open: what is wrong and what opens,
    // as one German message naming the file, and the same without its name for a list that names
    // it. Both empty when it opened whole.
    QString schaden{};
    QString schadenOhneNamen{};
};

// A picture file gives one photo, a document (PDF) one per page, a page of this program its photos
// and points; which of the two a
// file is, its content tells. A file that gives nothing is a failure. The one place where a kind of
// source is opened: a start with pages may use it as it is.
basis::ergebnis<geoeffnetequelle> quelleOeffnen(const QString &pfad);

struct wiederherstellung
{
    modell::fotoliste fotos;       // the photos of every source that is still as it was, in order
    sitzungsbeginn beginn; // the sources, their points and the journals' recordings on those photos
    QString meldung;       // German: the sources gone or changed since, and where their comments are kept
    // For each journal, in order: what of it could not come back, as the bytes of a journal of its
    // own (journalBytes); empty when everything came back.
    std::vector<QByteArray> reste;
    // The files whose content the restored session holds: each journal's sources and the pages it
    // wrote that are still as it knew them. A start's word naming one of them opens nothing more.
    std::vector<journalquelle> enthalten{};
};

// Opens the sources of the journals on Qt's pool and places their points. Each journal comes back
// from where the most of it can: its sources as they were read, or the last page it wrote that is
// still as written (its sources may be gone or changed by then, or been that page). A source that
// is gone, changed or no longer opens is left out with its photos and the points on them; the
// message names it, and those points stay in the journal's rest. The future comes home through
// QFuture::then with a context object.
QFuture<wiederherstellung> wiederherstellen(std::vector<journalinhalt> journale,
                                            std::function<basis::ergebnis<geoeffnetequelle>(const QString &)> oeffnen = quelleOeffnen);

} // namespace erhalt
