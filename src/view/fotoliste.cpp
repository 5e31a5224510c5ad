/*
 * Turns the command-line words into the column's photos, and the failures that laden collects into
 * one message through meldung.
 */
#include "view/fotoliste.h"

#include <QtConcurrent/QtConcurrentMap>

fotoliste fotoliste::laden(const QStringList &argumente, std::vector<unbrauchbar> *fehler)
{
    fotoliste f;
    // blockingMapped returns results in the order of the arguments, whichever file finishes first,
    // so both lists below share one index per photo.
    const QList<foto::ergebnis> geladen = QtConcurrent::blockingMapped(argumente, &foto::laden);
    for (const foto::ergebnis &e : geladen) {
        if (e.fehler.isEmpty()) {
            f.argumente.push_back(e.f.datei);
            f.foto.push_back(e.f);
        } else if (fehler) {
            fehler->push_back({e.f.datei, e.fehler});
        }
    }
    return f;
}

QString fotoliste::meldung(const std::vector<unbrauchbar> &fehler, bool keinesUebrig)
{
    if (fehler.empty())
        return {};
    QString text = fehler.size() == 1 ? QStringLiteral("Diese Datei kann Klangmal nicht als Bild öffnen:\n")
                                      : QStringLiteral("Diese Dateien kann Klangmal nicht als Bild öffnen:\n");
    // Both texts go into one arg call, so a %2 inside a file name is not replaced by the reason.
    for (const unbrauchbar &u : fehler)
        text += QStringLiteral("\n• %1: %2").arg(u.datei, u.grund);
    text += keinesUebrig ? QStringLiteral("\n\nEs bleibt kein Bild übrig. Bitte starten Sie Klangmal mit Bilddateien (zum Beispiel JPEG oder PNG).")
                         : QStringLiteral("\n\nDie übrigen Bilder werden geöffnet.");
    return text;
}
