/*
 * Builds the German notice after an undo or redo of added pictures, with number and pronouns
 * agreeing with what was moved.
 */
#include "ablauf/verlaufstext.h"

namespace ablauf {

QString bilderSchrittText(int bilder, int kommentare, bool zurueck)
{
    const bool eins = bilder == 1;
    QString was = eins ? QStringLiteral("Das hinzugefügte Bild") : QStringLiteral("Die %1 hinzugefügten Bilder").arg(bilder);
    if (kommentare == 1)
        was += eins ? QStringLiteral(" und sein Kommentar") : QStringLiteral(" und ihr Kommentar");
    else if (kommentare > 1)
        was += eins ? QStringLiteral(" und seine %1 Kommentare").arg(kommentare) : QStringLiteral(" und ihre %1 Kommentare").arg(kommentare);
    // One picture with one comment is already a plural subject: "Das hinzugefügte Bild und sein
    // Kommentar sind …". Only one picture without comments takes "ist".
    const bool mehrere = !eins || kommentare > 0;
    if (zurueck)
        return was + (mehrere ? QStringLiteral(" sind wieder entfernt. Strg+Y holt sie zurück.")
                              : QStringLiteral(" ist wieder entfernt. Strg+Y holt es zurück."));
    return was + (mehrere ? QStringLiteral(" sind wieder da. Strg+Z entfernt sie.") : QStringLiteral(" ist wieder da. Strg+Z entfernt es."));
}

} // namespace ablauf
