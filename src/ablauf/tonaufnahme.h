#pragma once

#include "modell/aufnahmegriff.h"
#include "ton/aufnahme.h"

#include <memory>

// What stands behind a point's recording in this program: its worker of the ton room.
class tonaufnahme final : public aufnahmegriff
{
public:
    explicit tonaufnahme(std::shared_ptr<aufnahme> a) : arbeiter(std::move(a)) {}
    void anhalten() override;

    const std::shared_ptr<aufnahme> arbeiter;
};

// A worker started capturing, as the handle of a new point: the capture runs until anhalten.
std::shared_ptr<aufnahmegriff> laufendeAufnahme(std::shared_ptr<aufnahme> a);
// A worker that runs on its own (a recording brought back), as the handle of its point.
std::shared_ptr<aufnahmegriff> griff(std::shared_ptr<aufnahme> a);

// The worker behind a handle; null for a point without one, or a handle of another kind (a test's).
std::shared_ptr<aufnahme> arbeiterVon(const std::shared_ptr<aufnahmegriff> &g);
const aufnahme *arbeiterVon(const aufnahmegriff *g);

// What a point's recording has left; a point without a worker has nothing, and is finished.
aufnahmestand aufnahmeLesen(const aufnahmegriff &g);
