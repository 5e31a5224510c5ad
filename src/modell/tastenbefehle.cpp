/*
 * Turns a pressed key and its modifiers into a command through one table, which also serves the
 * opposite way, from command to key. tastenwirkungVon first reduces the modifiers to none, Strg,
 * or Strg with Umschalt, and then searches by exact equality. A keypad flag left in would make
 * that search fail.
 */
#include "modell/tastenbefehle.h"

namespace modell {

namespace {

constexpr Qt::KeyboardModifiers ohne = Qt::NoModifier;
constexpr Qt::KeyboardModifiers strg = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers strgUmschalt = Qt::ControlModifier | Qt::ShiftModifier;

// Row order matters, as both searches stop at the first match: wiederholen shows Strg+Y in the
// menu because that row precedes Strg+Umschalt+Z.
constexpr tastenbelegung belegung[] = {
    {QKeyCombination(ohne, Qt::Key_W), befehl::wiedergeben},
    {QKeyCombination(ohne, Qt::Key_E), befehl::entfernen},
    {QKeyCombination(ohne, Qt::Key_Escape), befehl::anhalten},
    {QKeyCombination(strg, Qt::Key_Z), befehl::rueckgaengig},
    {QKeyCombination(strg, Qt::Key_Y), befehl::wiederholen},
    {QKeyCombination(strgUmschalt, Qt::Key_Z), befehl::wiederholen},
    {QKeyCombination(strg, Qt::Key_O), befehl::hinzufuegen},
    {QKeyCombination(ohne, Qt::Key_S), befehl::speichern},
    {QKeyCombination(strg, Qt::Key_S), befehl::speichern},
    {QKeyCombination(strgUmschalt, Qt::Key_S), befehl::speichernUnter},
    {QKeyCombination(ohne, Qt::Key_V), befehl::verschicken},
    {QKeyCombination(ohne, Qt::Key_F1), befehl::anleitung},
    // The window system's key: it closes the window before any key event comes. Listed for the
    // menu; a lookup never sees Alt.
    {QKeyCombination(Qt::AltModifier, Qt::Key_F4), befehl::schliessen},
    {QKeyCombination(ohne, Qt::Key_Down), befehl::hinunter},
    {QKeyCombination(ohne, Qt::Key_Up), befehl::hinauf},
    {QKeyCombination(ohne, Qt::Key_Space), befehl::sprung},
};

std::optional<befehl> nachschlagen(QKeyCombination taste)
{
    for (const tastenbelegung &b : belegung)
        if (b.taste == taste)
            return b.was;
    return std::nullopt;
}

} // namespace

std::span<const tastenbelegung> tastenbelegungen()
{
    return belegung;
}

QKeyCombination tasteVon(befehl b)
{
    for (const tastenbelegung &t : belegung)
        if (t.was == b)
            return t.taste;
    // A command without a row gets the default combination, Qt::Key_unknown.
    return {};
}

tastenwirkung tastenwirkungVon(Qt::Key taste, Qt::KeyboardModifiers mit)
{
    // A modifier on its own (the right Strg, Alt) is no shortcut yet.
    if (taste == Qt::Key_Control || taste == Qt::Key_Shift || taste == Qt::Key_Alt || taste == Qt::Key_Meta || taste == Qt::Key_AltGr)
        return {};
    const bool umschalt = mit & Qt::ShiftModifier;
    tastenwirkung w;
    // Tested before the capitals, so that Strg+Umschalt+S reaches the table instead of being
    // dropped as a letter.
    if (mit & Qt::ControlModifier) {
        w.strgKuerzel = true;
        w.umschaltKuerzel = umschalt;
        w.was = nachschlagen(QKeyCombination(umschalt ? strgUmschalt : strg, taste));
        // Taken even when the lookup found nothing: Strg+Q leaves `was` empty and is still
        // handled.
        w.behandelt = true;
        return w;
    }
    // Qt reports the same key code with and without Umschalt, so without this branch a capital S
    // would save.
    if (umschalt && taste >= Qt::Key_A && taste <= Qt::Key_Z) {
        // A capital: no comment, and the letter does nothing.
        w.umschaltKuerzel = true;
        w.behandelt = true;
        return w;
    }
    // Umschalt is dropped here: Umschalt+F1 finds the row of F1. A key without a row stays
    // unhandled.
    w.was = nachschlagen(QKeyCombination(ohne, taste));
    w.behandelt = w.was.has_value();
    return w;
}

} // namespace modell
