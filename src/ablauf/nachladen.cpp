/*
 * Keeps one batch open at a time: a batch's continuation emits its result before it starts the
 * next, while aktiv is still true, so an anfordern made from a connected slot only queues.
 */
#include "ablauf/nachladen.h"

namespace ablauf {

nachladen::nachladen(oeffner o, QObject *eltern) : QObject(eltern), oeffnen(std::move(o))
{
}

void nachladen::anfordern(const QStringList &pfade)
{
    if (pfade.isEmpty())
        return;
    wartend.push_back(pfade);
    if (!aktiv)
        naechste();
}

void nachladen::naechste()
{
    if (wartend.empty()) {
        aktiv = false;
        return;
    }
    aktiv = true;
    QStringList pfade = std::move(wartend.front());
    wartend.pop_front();
    quellenOeffnen(pfade, oeffnen).then(this, [this](startquellen q) {
        Q_EMIT geoeffnet(std::move(q));
        naechste();
    });
}

} // namespace ablauf
