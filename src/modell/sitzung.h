#pragma once

#include "modell/fotoliste.h"
#include "modell/punkteliste.h"
#include "modell/startgeometrie.h"

#include <functional>
#include <memory>

class aufnahme;
struct klang;

// The program-wide state of the working window, which every handler reaches.
struct sitzung
{
    startgeometrie g;
    fotoliste f;
    punkteliste p;

    // How the comment keys start a recording and how w plays one; the window wires in the real
    // worker and the sound output, tests may wire in their own.
    std::function<std::shared_ptr<aufnahme>()> neueAufnahme;
    std::function<void(std::shared_ptr<const klang>)> abspielen;

    // The recording w asked for while its sound was still being decoded: it plays on arrival.
    std::weak_ptr<aufnahme> wiedergabeWartet;
};
