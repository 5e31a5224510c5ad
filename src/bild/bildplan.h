#pragma once

#include <QSize>
#include <QtGlobal>

#include <vector>

namespace bild {

// The column as the canvas shows it, in logical pixels, and the device pixels per logical pixel.
struct bildansicht
{
    int breite = 0;          // display width of every photo
    std::vector<int> hoehen; // display height of each photo
    long long shift = 0;     // canvas row of photo 0's top
    int fensterhoehe = 0;
    qreal dpr = 1;
};

// The device size of a photo shown breite × hoehe logical pixels.
QSize geraetegroesse(int breite, int hoehe, qreal dpr);
// The size of a photo's small preview.
QSize vorschaugroesse(QSize pixel);

// The rows von…bis−1 of a photo's sharp copy at a device size.
struct bildband
{
    QSize groesse;
    int von = 0;
    int bis = 0;
};

// A view and where each photo's top lies in it, as the planner and the store look at it.
struct bildlage
{
    const bildansicht &ansicht;
    const std::vector<long long> &oben; // logical top of each photo
    int richtung = 1;                   // +1: scrolling down the column, −1: up

    long long abstand(int k) const;                    // rows between photo k and the window; 0: in view
    bildband gewuenscht(int k, long long rand) const; // its sharp copy for the view and `rand` rows around it
};

// What the store holds and does for one photo.
struct planfoto
{
    QSize pixel;
    bool mitBytes = false;      // its bytes are in memory: no file to read for its checksum
    bool summeBekannt = false;
    bool aufgegeben = false;    // nothing more is tried
    bool vorschauDa = false;
    // The sharp copy there is: rows scharfVon…scharfVon+scharfHoehe−1 at scharfGroesse.
    QSize scharfGroesse;
    int scharfVon = 0;
    int scharfHoehe = 0;        // 0: none
    qint64 scharfBytes = 0;
    // The job in flight.
    bool laeuft = false;
    QSize laeuftGroesse;        // empty: it makes no sharp copy
    bool laeuftVorschau = false;

    bool deckt(const bildband &b) const; // its sharp copy covers the band
};

// A job to start: a sharp copy of rows von…bis−1 at `groesse` (empty: none), a preview at
// `vorschau` (empty: none), the file read whole for its checksum first.
struct planauftrag
{
    int k = -1;
    QSize groesse;
    int von = 0;
    int bis = 0;
    QSize vorschau;
    bool pruefen = false;
};

struct bildplan
{
    std::vector<planauftrag> auftraege; // in the order to start them
    std::vector<int> anhalten;          // photos whose job in flight makes nothing wanted any more
    std::vector<int> verwerfen;         // photos whose sharp copy goes
};

// What the store does next for a view, nothing else than what it is given: the photos in view
// first, then the previews near the view, the margin, the rest; the sharp copies kept within
// `budget`. `eilig`: the view moves at the keyboard's pace, previews go first.
bildplan planen(const bildlage &lage, const std::vector<planfoto> &fotos, qint64 budget, bool eilig);

} // namespace bild
