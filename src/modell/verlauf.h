#pragma once

#include "modell/fotoliste.h"
#include "modell/punkteliste.h"

#include <functional>
#include <optional>
#include <vector>

namespace modell {

struct sitzung;

// One change of the work, as undo takes it back and redo makes it again: a point placed or
// removed, with all of it and its place in the list, or photos added behind the others, with the
// points they brought.
struct aenderung
{
    enum class art { gesetzt, entfernt, hinzugefuegt };
    art was = art::gesetzt;
    int nummer = 0; // the point's place in the list; of an add, its first photo
    punkteliste::eintrag punkt{};
    // Of an add: its photos, their files (fotoliste::argumente) and their points, in list order.
    std::vector<modell::foto> fotos{};
    QStringList dateien{};
    std::vector<punkteliste::eintrag> punkte{};
};

// The changes of the work for undo and redo: the last one done comes back first, and a new change
// forgets what was undone. Taking a change back or making it again is itself a change of the list
// (its stand counts on): the page last written no longer holds the work.
class verlauf
{
public:
    void neu(aenderung a);
    // A change undone before a crash, that a redo makes again; the first one given is redone last.
    void wiederholbar(aenderung a) { vor.push_back(std::move(a)); }
    // Takes the last change back on `s` / makes the last one undone again; the change, if any.
    std::optional<aenderung> rueckgaengig(sitzung &s);
    std::optional<aenderung> wiederholen(sitzung &s);
    // The point placed last was no comment after all (a shortcut's key): its placing is forgotten.
    void letzteVergessen(quint64 kennung);

    bool kannRueckgaengig() const { return !zurueck.empty(); }
    bool kannWiederholen() const { return !vor.empty(); }
    // What undo takes back, the last one at the end; what redo makes again, the next one at the end.
    const std::vector<aenderung> &rueckgaengigBar() const { return zurueck; }
    const std::vector<aenderung> &wiederholBar() const { return vor; }
    // A point that undo or redo can bring back whose recording `passt`; null if none.
    const punkteliste::eintrag *draussen(const std::function<bool(const aufnahmegriff &)> &passt) const;

private:
    std::vector<aenderung> zurueck;
    std::vector<aenderung> vor;
    std::vector<aenderung> vorDavor; // what the last change made forgotten, until it is confirmed
};

} // namespace modell
