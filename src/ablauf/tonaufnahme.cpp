/*
 * Ties a point's handle in the model to the worker that records or holds its sound. The model sees
 * only aufnahmegriff; arbeiterVon casts back to reach the worker and gives null for other handles.
 */
#include "ablauf/tonaufnahme.h"

namespace ablauf {

void tonaufnahme::anhalten()
{
    arbeiter->schalter = false;
}

std::shared_ptr<modell::aufnahmegriff> laufendeAufnahme(std::shared_ptr<ton::aufnahme> a)
{
    // Switched on before start, so the worker does not begin with its switch off; anhalten clears
    // it later.
    a->schalter = true;
    a->start();
    return griff(std::move(a));
}

std::shared_ptr<modell::aufnahmegriff> griff(std::shared_ptr<ton::aufnahme> a)
{
    if (!a)
        return nullptr;
    return std::make_shared<tonaufnahme>(std::move(a));
}

std::shared_ptr<ton::aufnahme> arbeiterVon(const std::shared_ptr<modell::aufnahmegriff> &g)
{
    const auto *t = dynamic_cast<const tonaufnahme *>(g.get());
    return t ? t->arbeiter : nullptr;
}

const ton::aufnahme *arbeiterVon(const modell::aufnahmegriff *g)
{
    const auto *t = dynamic_cast<const tonaufnahme *>(g);
    return t ? t->arbeiter.get() : nullptr;
}

ton::aufnahmestand aufnahmeLesen(const modell::aufnahmegriff &g)
{
    const ton::aufnahme *a = arbeiterVon(&g);
    return a ? a->stand() : ton::aufnahmestand{};
}

} // namespace ablauf
