#include "start/wiederherstellungsangebot.h"

#include "basis/meldung.h"
#include "erhalt/wiederherstellung.h"
#include "fenster/dialoge.h"

#include <QFile>

wiederherstellungsangebot wiederherstellungAnbieten(const QString &ordner)
{
    wiederherstellungsangebot a;
    // Damaged journals are named, and where a copy of each is kept; so are those of a newer version.
    QStringList hinweise;
    std::vector<verwaistesjournal> journale = verwaisteJournale(ordner, &hinweise);
    for (const QString &h : hinweise)
        fehlerMelden(h);
    if (journale.empty()) {
        if (!hinweise.isEmpty())
            meldungZeigen(meldungsart::warnung, hinweise.join(QStringLiteral("\n\n")));
        return a;
    }
    std::vector<journalinhalt> inhalte;
    for (const verwaistesjournal &j : journale) {
        // One that no longer reads since it was found offers nothing.
        ergebnis<journalinhalt> gelesen = journalLesen(j.pfad);
        inhalte.push_back(gelesen ? *std::move(gelesen) : journalinhalt{});
    }

    QString frage = wiederherstellungsfrage(umfang(inhalte));
    if (!hinweise.isEmpty())
        frage += QStringLiteral("\n\n") + hinweise.join(QStringLiteral("\n\n"));
    switch (wiederherstellenFragen(frage)) {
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
