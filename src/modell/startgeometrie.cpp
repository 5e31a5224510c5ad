/*
 * Derives the start window from the screen size: 1366 × 768 gives 956 × 537, placed at 204, 92.
 */
#include "modell/startgeometrie.h"

namespace modell {

startgeometrie startgeometrie::ausBildschirm(int bildschirmBreite, int bildschirmHoehe)
{
    startgeometrie g;
    g.breit = static_cast<int>(0.7 * bildschirmBreite);
    g.hoch = static_cast<int>(0.7 * bildschirmHoehe);
    g.links = static_cast<int>(0.15 * bildschirmBreite);
    g.oben = static_cast<int>(0.12 * bildschirmHoehe);
    return g;
}

} // namespace modell
