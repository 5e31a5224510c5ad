/*
 * Fetches the message once and hands the same text to stderr and the message box.
 */
#include "start/konverterfehlt.h"

#include "basis/meldung.h"
#include "fenster/dialoge.h"
#include "start/startmodus.h"

int konverterFehltMelden()
{
    const QString text = konverterFehltText();
    fehlerMelden(text);
    meldungZeigen(meldungsart::fehler, text);
    return 1;
}
