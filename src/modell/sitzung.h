#pragma once

#include "modell/fotoliste.h"
#include "modell/punkteliste.h"

#include <functional>
#include <memory>

class aufnahmegriff;

// The data of one working session: its photos and points. The session (ablauf/arbeitssitzung.h)
// is its only writer; how the window shows them is the window's view (spaltenansicht).
struct sitzung
{
    fotoliste f;
    punkteliste p;

    // How a comment key gets a running recording for its new point and how w plays a point's
    // recording; the session room wires in the real ones, tests may wire in their own.
    std::function<std::shared_ptr<aufnahmegriff>()> neueAufnahme;
    std::function<void(const std::shared_ptr<aufnahmegriff> &)> abspielen;
};
