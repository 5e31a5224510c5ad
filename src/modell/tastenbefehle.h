#pragma once

#include <Qt>

#include <optional>
#include <span>

namespace modell {

// The working window's keys besides the comment keys (left Strg and Umschalt, told apart by their
// native codes): one table of key → command. The window's key handling looks a key up here and
// the context menu shows each command's key from here; the window carries a command out.

enum class befehl {
    wiedergeben,
    entfernen,
    anhalten, // the playing recording
    rueckgaengig,
    wiederholen,
    hinzufuegen,
    speichern,
    speichernUnter,
    verschicken,
    anleitung,
    schliessen,
    hinunter,
    hinauf,
    sprung, // the next photo's top
};

struct tastenbelegung
{
    QKeyCombination taste;
    befehl was;
};

// Every key and its command; a command's first key is the one the menu shows.
std::span<const tastenbelegung> tastenbelegungen();

// The key the context menu shows beside a command.
QKeyCombination tasteVon(befehl b);

// What a key pressed in the working window comes to.
struct tastenwirkung
{
    std::optional<befehl> was;
    // Strg (or Umschalt with a letter) was held for a shortcut: the press of that comment key
    // placed no comment.
    bool strgKuerzel = false;
    bool umschaltKuerzel = false;
    bool behandelt = false; // the window takes the key: a shortcut without a job does nothing
};

// Only Strg and Umschalt count: Alt, the keypad and the like change nothing. Umschalt makes a
// letter another key; the other keys act with it as without.
tastenwirkung tastenwirkungVon(Qt::Key taste, Qt::KeyboardModifiers mit);

} // namespace modell
