/*
 * Gathers the orphaned journals of a folder, reads them and lets the user's answer decide what
 * becomes of them. Restoring hands journals and contents to the caller, discarding deletes the
 * files, and no answer leaves them in place and sets a flag.
 */
#include "start/wiederherstellungsangebot.h"

#include "basis/meldung.h"
#include "erhalt/wiederherstellung.h"
#include "fenster/dialoge.h"

#include <QFile>

namespace start {

wiederherstellungsangebot wiederherstellungAnbieten(const QString &ordner)
{
    wiederherstellungsangebot a;
    // Damaged journals are named, and where a copy of each is kept.
    QStringList hinweise;
    std::vector<erhalt::verwaistesjournal> journale = erhalt::verwaisteJournale(ordner, &hinweise);
    for (const QString &h : hinweise)
        basis::fehlerMelden(h);
    if (journale.empty()) {
        if (!hinweise.isEmpty())
            fenster::meldungZeigen(ablauf::meldungsart::warnung, hinweise.join(QStringLiteral("\n\n")));
        return a;
    }
    std::vector<erhalt::journalinhalt> inhalte;
    for (const erhalt::verwaistesjournal &j : journale) {
        // One that no longer reads since it was found offers nothing.
        basis::ergebnis<erhalt::journalinhalt> gelesen = erhalt::journalLesen(j.pfad);
        // An empty entry stands in for a journal that could not be read, so that inhalte[i] still
        // belongs to journale[i].
        inhalte.push_back(gelesen ? *std::move(gelesen) : erhalt::journalinhalt{});
    }

    QString frage = erhalt::wiederherstellungsfrage(erhalt::umfang(inhalte));
    if (!hinweise.isEmpty())
        frage += QStringLiteral("\n\n") + hinweise.join(QStringLiteral("\n\n"));
    switch (fenster::wiederherstellenFragen(frage)) {
    case fenster::wiederherstellantwort::wiederherstellen:
        // Moving the entries out keeps them, and their locks with them, beyond this function.
        a.journale = std::move(journale);
        a.inhalte = std::move(inhalte);
        break;
    case fenster::wiederherstellantwort::verwerfen:
        for (const erhalt::verwaistesjournal &j : journale)
            QFile::remove(j.pfad);
        break;
    // Both lists stay empty here, just as after discarding, so the caller has to test
    // `unterbrochen` first, as main does.
    case fenster::wiederherstellantwort::keine:
        a.unterbrochen = true; // the journals stay for the next start
        break;
    }
    return a;
}

} // namespace start
