#pragma once

// The comment keys on a session without a window, as the window calls them: for tests that link
// the session room.

#include "ablauf/arbeitssitzung.h"
#include "modell/spaltenansicht.h"

// The column as a window on a 1920 × 1080 screen shows it when it opens: 1344 pixels wide.
inline modell::spaltenansicht ansicht(const ablauf::arbeitssitzung &a)
{
    return modell::spaltenansicht::von(a.zustand().f, 1344);
}

// A point set with left Ctrl at (x, y), the key released again.
inline void punktSetzen(ablauf::arbeitssitzung &a, long long x, long long y)
{
    a.druecken(basis::linkeTaste::strg, ansicht(a), x, y);
    a.loslassen(basis::linkeTaste::strg);
}
