#pragma once

#include "modell/punkteliste.h"

#include <optional>
#include <vector>

namespace modell {

// One change of the work, as undo takes it back and redo makes it again: a point placed or
// removed, with all of it and its place in the list.
struct aenderung
{
    enum class art { gesetzt, entfernt };
    art was = art::gesetzt;
    int nummer = 0; // the point's place in the list
    punkteliste::eintrag punkt;
};

// The changes of the work for undo and redo: the last one done comes back first, and a new change
// forgets what was undone. Taking a change back or making it again is itself a change of the list
// (its stand counts on): the page last written no longer holds the work.
class verlauf
{
public:
    void neu(aenderung a);
    // Takes the last change back on `p` / makes the last one undone again; the change, if any.
    std::optional<aenderung> rueckgaengig(punkteliste &p);
    std::optional<aenderung> wiederholen(punkteliste &p);
    // The point placed last was no comment after all (a shortcut's key): its placing is forgotten.
    void letzteVergessen(quint64 kennung);

    bool kannRueckgaengig() const { return !zurueck.empty(); }
    bool kannWiederholen() const { return !vor.empty(); }

private:
    std::vector<aenderung> zurueck;
    std::vector<aenderung> vor;
    std::vector<aenderung> vorDavor; // what the last change made forgotten, until it is confirmed
};

} // namespace modell
