#pragma once

#include <QPoint>

#include <functional>

class QMenu;
class QWidget;

namespace fenster {

// What the right mouse button offers: every action of the working window with its key. The menu
// calls back; what an entry does is the window's forward to its session.
struct kontextaktionen
{
    std::function<void()> wiedergeben, entfernen, rueckgaengig, wiederholen, hinzufuegen, speichern, speichernUnter, verschicken, anleitung,
        schliessen;
    bool punktDa = false; // a point lies where the menu was opened: w and e have something to act on
};

// Opens the menu at `global` and returns at once; it deletes itself when closed.
QMenu *kontextmenueOeffnen(QWidget *eltern, QPoint global, kontextaktionen aktionen);

} // namespace fenster
