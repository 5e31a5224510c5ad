#pragma once

#include "basis/tasten.h"
#include "modell/punkt.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

namespace modell {

class aufnahmegriff;

// The recording in progress: the point it belongs to and the key that holds it. Only that key's
// release ends it.
struct laufendeaufnahme
{
    quint64 kennung = 0;
    basis::linkeTaste taste = basis::linkeTaste::keine;
};

// Every comment point. The storage is parallel columns indexed by the point number; a point comes
// in and goes out as one value (anhaengen, wert, eintragVon, einfuegen), and nobody else sees the
// columns.
class punkteliste
{
public:
    // A point with everything the list holds of it: what leaves the list on a removal and comes
    // back, unchanged, when it is undone.
    struct eintrag
    {
        punkt wert;
        std::shared_ptr<aufnahmegriff> aufnahme; // null: a point without a recording
        // A number of each point that stays while others come and go: the recovery journal names
        // points by it. Given in the order the points were added, from 0.
        quint64 kennung = 0;
    };

    int anzahl() const { return int(fotonummern.size()); }
    punkt wert(int i) const;
    eintrag eintragVon(int i) const;
    int fotonummer(int i) const { return fotonummern[std::size_t(i)]; }
    double horizontal(int i) const { return horizontale[std::size_t(i)]; }
    double vertikal(int i) const { return vertikale[std::size_t(i)]; }
    const QString &farbe(int i) const { return farben[std::size_t(i)]; }
    quint64 kennung(int i) const { return kennungen_[std::size_t(i)]; }
    const std::vector<quint64> &kennungen() const { return kennungen_; }
    const std::shared_ptr<aufnahmegriff> &aufnahme(int i) const { return aufnahmen[std::size_t(i)]; }

    // The point with this kennung, or -1.
    int nummerVon(quint64 k) const;
    // The point of this recording, or -1.
    int nummerVon(const aufnahmegriff *a) const;

    // Counts every change: the session compares it with the count of the last page written to
    // tell whether there is unsaved work. An undone change counts as one more.
    quint64 stand() const { return zaehler; }

    // The recording in progress, if one is.
    const std::optional<laufendeaufnahme> &laufend() const { return laeuft; }
    void laufendSetzen(std::optional<laufendeaufnahme> l) { laeuft = l; }

    // Appends a point to every column and returns its kennung.
    quint64 anhaengen(punkt p, std::shared_ptr<aufnahmegriff> a);
    // Removes point i; later points move down by one. Its recording is handed back, not stopped:
    // it finishes on its own. A running recording of the point is no longer the running one.
    std::optional<eintrag> loeschen(int i);
    // Puts a point that was removed back at number i (clamped to the list), with its kennung.
    void einfuegen(int i, eintrag e);
    // Takes back the point placed last, as if it had never been placed: its kennung is given
    // again and the list's stand is what it was before. False unless `kennung` is that point.
    bool zuruecknehmen(quint64 kennung);
    // A kennung for a point that is not in the list yet (one a restore holds for an undo).
    quint64 kennungVergeben() { return naechsteKennung++; }

private:
    std::vector<int> fotonummern;
    std::vector<double> horizontale;
    std::vector<double> vertikale;
    std::vector<QString> farben; // the settled colour
    std::vector<std::shared_ptr<aufnahmegriff>> aufnahmen;
    std::vector<quint64> kennungen_;
    // The number texts of a point's place exactly as a page held them, which the page writes
    // again; empty for a point placed in this session.
    std::vector<QByteArray> horizontaltexte;
    std::vector<QByteArray> vertikaltexte;
    std::optional<laufendeaufnahme> laeuft;
    quint64 naechsteKennung = 0;
    quint64 zaehler = 0;
};

} // namespace modell
