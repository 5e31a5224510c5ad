#pragma once

#include "modell/tastenbefehle.h"

#include <QPoint>

#include <functional>

class QMenu;
class QWidget;

namespace fenster {

// What the right mouse button offers: every command of the working window with its key from the
// one key map (modell/tastenbefehle.h). An entry hands its command to `tun`, the window's.
struct kontextaktionen
{
    std::function<void(modell::befehl)> tun;
    bool punktDa = false; // a point lies where the menu was opened: w and e have something to act on
};

// Opens the menu at `global` and returns at once; it deletes itself when closed.
QMenu *kontextmenueOeffnen(QWidget *eltern, QPoint global, kontextaktionen aktionen);

} // namespace fenster
