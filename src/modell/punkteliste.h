#pragma once

#include "modell/punkt.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class aufnahmegriff;

// The circle of a point as it is shown: its fill may differ from `farbe` until the next redraw.
struct kreis
{
    QString fuellung;
};

// Every comment point, as parallel columns indexed by the point number. A point comes in and goes
// out as one value (anhaengen, wert); nobody else copies it column by column.
struct punkteliste
{
    std::vector<int> fotonummer;
    std::vector<double> horizontal;
    std::vector<double> vertikal;
    std::vector<QString> farbe;
    std::vector<kreis> punkte;
    std::vector<std::shared_ptr<aufnahmegriff>> aufnahme; // null: a point without a recording
    // A number of each point that stays while others come and go: the recovery journal names
    // points by it. Given in the order the points were added, from 0.
    std::vector<quint64> kennung;
    // The number texts of a point's place exactly as a page held them, which the page writes
    // again; empty for a point placed in this session.
    std::vector<QByteArray> horizontaltext;
    std::vector<QByteArray> vertikaltext;
    bool hell = false; // a recording is in progress; it belongs to the last point

    quint64 naechsteKennung = 0;
    // Counts every addition and removal: the window compares it with the count of the last page
    // written to tell whether there is unsaved work.
    quint64 stand = 0;

    int anzahl() const { return int(fotonummer.size()); }

    // Appends a point to every column and returns its kennung.
    quint64 anhaengen(punkt p, kreis k, std::shared_ptr<aufnahmegriff> a);
    // Point i as a value.
    punkt wert(int i) const;

    // Removes point i; later points move down by one. Its recording is dropped, not stopped:
    // it finishes on its own and never touches this list.
    void loeschen(int i);

    // The point with this kennung, or -1.
    int nummerVon(quint64 k) const;
};
