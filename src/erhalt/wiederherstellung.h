#pragma once

#include "erhalt/journal.h"
#include "erhalt/sitzungsjournal.h"
#include "modell/fotoliste.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <vector>

// Bringing back the work of sessions that did not end properly: their sources opened again, the
// points of the sources and the recordings of the journals placed on them.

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
    std::vector<foto> fotos;          // the photos it gives, in order
    std::vector<journalpunkt> punkte; // the points it brings, in order; fotonummer within `fotos`
    QString fehler;                   // German; empty when it opened whole
    QString grund{};                  // the same without the file's name, for a list of files
    bool seite = false;               // a page of this program; a damaged one still gives what is whole
};

// A picture file gives one photo, a page of this program its photos and points; which of the two a
// file is, its content tells. The one place where a kind of source is opened: a start with pages
// may use it as it is.
geoeffnetequelle quelleOeffnen(const QString &pfad);

struct wiederherstellung
{
    fotoliste fotos;        // the photos of every source that is still as it was, in order
    sitzungsbeginn beginn;  // the sources, their points and the journals' recordings on those photos
    QString meldung;        // German: the sources gone or changed since, and how many comments went with them
};

// Opens the sources of the journals, in order, on Qt's pool, and places their points. A source
// that is gone, changed since it was read (size or time of the last change), or no longer opens is
// left out with its photos and every point on them; the message names it. The future comes home
// through QFuture::then with a context object.
QFuture<wiederherstellung> wiederherstellen(std::vector<journalinhalt> journale,
                                            std::function<geoeffnetequelle(const QString &)> oeffnen = quelleOeffnen);
