#pragma once

#include "modell/aufnahmegriff.h"
#include "ton/aufnahme.h"

#include <memory>

namespace ablauf {

// What stands behind a point's recording in this program: its worker of the ton room.
class tonaufnahme final : public modell::aufnahmegriff
{
public:
    explicit tonaufnahme(std::shared_ptr<ton::aufnahme> a) : arbeiter(std::move(a)) {}
    void anhalten() override;

    const std::shared_ptr<ton::aufnahme> arbeiter;
};

// A worker started capturing, as the handle of a new point: the capture runs until anhalten.
std::shared_ptr<modell::aufnahmegriff> laufendeAufnahme(std::shared_ptr<ton::aufnahme> a);
// A worker that runs on its own (a recording brought back), as the handle of its point.
std::shared_ptr<modell::aufnahmegriff> griff(std::shared_ptr<ton::aufnahme> a);

// The worker behind a handle; null for a point without one, or a handle of another kind (a test's).
std::shared_ptr<ton::aufnahme> arbeiterVon(const std::shared_ptr<modell::aufnahmegriff> &g);
const ton::aufnahme *arbeiterVon(const modell::aufnahmegriff *g);

// What a point's recording has left; a point without a worker has nothing, and is finished.
ton::aufnahmestand aufnahmeLesen(const modell::aufnahmegriff &g);

} // namespace ablauf
