/*
 * Ties a point's handle to its recording worker. Callers see only aufnahmegriff; arbeiterVon finds
 * the worker again by dynamic_cast, which gives null for a null or foreign handle.
 */
#include "ablauf/tonaufnahme.h"

void tonaufnahme::anhalten()
{
    arbeiter->schalter = false;
}

std::shared_ptr<aufnahmegriff> laufendeAufnahme(std::shared_ptr<aufnahme> a)
{
    // Switched on before the start, so the worker cannot find it still off. `a` must not be null
    // here.
    a->schalter = true;
    a->start();
    return griff(std::move(a));
}

std::shared_ptr<aufnahmegriff> griff(std::shared_ptr<aufnahme> a)
{
    if (!a)
        return nullptr;
    return std::make_shared<tonaufnahme>(std::move(a));
}

std::shared_ptr<aufnahme> arbeiterVon(const std::shared_ptr<aufnahmegriff> &g)
{
    const auto *t = dynamic_cast<const tonaufnahme *>(g.get());
    return t ? t->arbeiter : nullptr;
}

const aufnahme *arbeiterVon(const aufnahmegriff *g)
{
    const auto *t = dynamic_cast<const tonaufnahme *>(g);
    return t ? t->arbeiter.get() : nullptr;
}

aufnahmestand aufnahmeLesen(const aufnahmegriff &g)
{
    const aufnahme *a = arbeiterVon(&g);
    return a ? a->stand() : aufnahmestand{};
}
