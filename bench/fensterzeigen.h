#pragma once

#include "fenster/arbeitsfenster.h"

#include <QTest>

// Shows the window as the start does, once the photos in view are sharp, and waits until it is
// on the screen; false when it never gets there.
inline bool fensterZeigen(fenster::arbeitsfenster &w)
{
    w.zeigenWennBereit();
    return QTest::qWaitFor([&w] { return w.isVisible(); }, 120000) && QTest::qWaitForWindowExposed(&w);
}
