/*
 * Fetches the text once, so that the error output and the message box carry the same words.
 */
#include "start/konverterfehlt.h"

#include "basis/meldung.h"
#include "fenster/dialoge.h"
#include "start/startmodus.h"

namespace start {

int konverterFehltMelden()
{
    const QString text = konverterFehltText();
    basis::fehlerMelden(text);
    fenster::meldungZeigen(ablauf::meldungsart::fehler, text);
    return 1;
}

} // namespace start
