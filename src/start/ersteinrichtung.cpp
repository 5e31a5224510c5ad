#include "start/ersteinrichtung.h"

#include "basis/meldung.h"
#include "fenster/dialoge.h"
#include "start/pfadangabe.h"

#include <QDir>

namespace start {

int ersteinrichtungAusfuehren(const QString &ordner)
{
    const QString antwort = fenster::ersteinrichtungFragen(QDir::homePath());
    if (antwort.isEmpty())
        return 0;
    QDir().mkpath(ordner); // a failure shows as the file's
    const basis::ergebnis<void> geschrieben = pfadangabeSchreiben(QDir(ordner).absoluteFilePath(pfadangabeName), antwort);
    if (geschrieben)
        return 0;
    // Otherwise the next start would ask again with no word why.
    basis::fehlerMelden(geschrieben.satz());
    fenster::meldungZeigen(ablauf::meldungsart::fehler, geschrieben.satz());
    return 1;
}

} // namespace start
