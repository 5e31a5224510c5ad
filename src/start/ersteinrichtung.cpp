#include "start/ersteinrichtung.h"

#include "basis/meldung.h"
#include "fenster/dialoge.h"
#include "start/pfadangabe.h"

#include <QDir>

int ersteinrichtungAusfuehren(const QString &ordner)
{
    const QString antwort = ersteinrichtungFragen(QDir::homePath());
    if (antwort.isEmpty())
        return 0;
    QDir().mkpath(ordner); // a failure shows as the file's
    const ergebnis<void> geschrieben = pfadangabeSchreiben(QDir(ordner).absoluteFilePath(pfadangabeName), antwort);
    if (geschrieben)
        return 0;
    // Otherwise the next start would ask again with no word why.
    fehlerMelden(geschrieben.satz());
    meldungZeigen(meldungsart::fehler, geschrieben.satz());
    return 1;
}
