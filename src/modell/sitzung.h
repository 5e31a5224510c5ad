#pragma once

#include "modell/fotoliste.h"
#include "modell/punkteliste.h"
#include "modell/startgeometrie.h"

#include <functional>
#include <memory>

class aufnahmegriff;

// The program-wide state of the working window, which every handler reaches.
struct sitzung
{
    startgeometrie g;
    fotoliste f;
    punkteliste p;

    // How a comment key gets a running recording for its new point and how w plays a point's
    // recording; the session room wires in the real ones, tests may wire in their own.
    std::function<std::shared_ptr<aufnahmegriff>()> neueAufnahme;
    std::function<void(const std::shared_ptr<aufnahmegriff> &)> abspielen;
};
