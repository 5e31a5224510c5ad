#include "start/wiederherstellungsangebot.h"

#include "erhalt/wiederherstellung.h"
#include "fenster/dialoge.h"

#include <QFile>

wiederherstellungsangebot wiederherstellungAnbieten(const QString &ordner)
{
    wiederherstellungsangebot a;
    std::vector<verwaistesjournal> journale = verwaisteJournale(ordner);
    if (journale.empty())
        return a;
    std::vector<journalinhalt> inhalte;
    for (const verwaistesjournal &j : journale)
        inhalte.push_back(journalLesen(j.pfad));

    switch (wiederherstellenFragen(wiederherstellungsfrage(umfang(inhalte)))) {
    case wiederherstellantwort::wiederherstellen:
        a.journale = std::move(journale);
        a.inhalte = std::move(inhalte);
        break;
    case wiederherstellantwort::verwerfen:
        for (const verwaistesjournal &j : journale)
            QFile::remove(j.pfad);
        break;
    case wiederherstellantwort::keine:
        a.unterbrochen = true; // the journals stay for the next start
        break;
    }
    return a;
}
