#pragma once

#include "modell/aufnahmeanzeige.h"
#include "modell/fotoliste.h"
#include "modell/punkteliste.h"

#include <functional>
#include <memory>
#include <optional>

namespace modell {

class aufnahmegriff;

// The data of one working session: its photos and points. The session (ablauf/arbeitssitzung.h)
// is its only writer; how the window shows them is the window's view (spaltenansicht).
struct sitzung
{
    fotoliste f;
    punkteliste p;
    // The point whose recording w plays now (its kennung); empty when nothing plays.
    std::optional<quint64> spielt;
    // Beside the point being recorded while its key is held; empty otherwise.
    std::optional<aufnahmeanzeige> anzeige;

    // How a comment key gets a running recording for its new point and how w plays a point's
    // recording; the session room wires in the real ones, tests may wire in their own.
    std::function<std::shared_ptr<aufnahmegriff>()> neueAufnahme;
    std::function<void(const std::shared_ptr<aufnahmegriff> &)> abspielen;
};

} // namespace modell
