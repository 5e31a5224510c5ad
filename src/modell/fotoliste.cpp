/*
 * Builds the German message about files that cannot be opened as pictures, its heading chosen by
 * their number and its ending by whether a picture is left.
 */
#include "modell/fotoliste.h"

namespace modell {

QString fotoliste::liste(const std::vector<unbrauchbar> &fehler)
{
    QString text;
    // Both values go in with one call, so a “%2” within a file name is not replaced.
    for (const unbrauchbar &u : fehler)
        text += QStringLiteral("\n• %1: %2").arg(u.datei, u.grund);
    return text;
}

QString fotoliste::meldung(const std::vector<unbrauchbar> &fehler, bool keinesUebrig)
{
    if (fehler.empty())
        return {};
    QString text = fehler.size() == 1 ? QStringLiteral("Diese Datei kann Klangmal nicht als Bild öffnen:\n")
                                      : QStringLiteral("Diese Dateien kann Klangmal nicht als Bild öffnen:\n");
    text += liste(fehler);
    text += keinesUebrig ? QStringLiteral("\n\nEs bleibt kein Bild übrig. Bitte starten Sie Klangmal mit Bilddateien (zum Beispiel JPEG oder PNG).")
                         : QStringLiteral("\n\nDie übrigen Bilder werden geöffnet.");
    return text;
}

} // namespace modell
