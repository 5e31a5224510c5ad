#include "start/ersteinrichtung.h"

#include "basis/meldung.h"
#include "fenster/dialoge.h"
#include "start/pfadangabe.h"

#include <QDir>

int ersteinrichtungAusfuehren(const QString &arbeitsverzeichnis)
{
    const QString antwort = ersteinrichtungFragen(arbeitsverzeichnis);
    if (antwort.isEmpty())
        return 0;
    const ergebnis<void> geschrieben = pfadangabeSchreiben(QDir(arbeitsverzeichnis).absoluteFilePath(pfadangabeName), antwort);
    if (geschrieben)
        return 0;
    // Otherwise the next start would ask again with no word why.
    fehlerMelden(geschrieben.satz());
    meldungZeigen(meldungsart::fehler, geschrieben.satz());
    return 1;
}
