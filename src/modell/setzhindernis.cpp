/*
 * Tests the place first and the distance to the points second, and words the first obstacle found.
 */
#include "modell/setzhindernis.h"

#include "modell/geometrie.h"
#include "modell/sitzung.h"
#include "modell/spaltenansicht.h"

namespace modell {

QString setzhindernis(const sitzung &s, const spaltenansicht &v, long long x, long long y)
{
    if (s.f.foto.empty() || x < 0 || x >= v.breite || fotoUnter(v, y) == -1)
        return QStringLiteral("Hier ist kein Bild");
    // naechsterPunkt counts from 0, the notice from 1: index 2 reads "Punkt 3".
    if (abstand(v, s.p, x, y, punktradius(v)) != treffer::frei)
        return QStringLiteral("Zu nah an Punkt %1 – etwas weiter weg halten").arg(naechsterPunkt(v, s.p, x, y) + 1);
    return {};
}

} // namespace modell
