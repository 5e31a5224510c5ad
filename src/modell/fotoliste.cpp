#include "modell/fotoliste.h"

QString fotoliste::meldung(const std::vector<unbrauchbar> &fehler, bool keinesUebrig)
{
    if (fehler.empty())
        return {};
    QString text = fehler.size() == 1 ? QStringLiteral("Diese Datei kann Klangmal nicht als Bild öffnen:\n")
                                      : QStringLiteral("Diese Dateien kann Klangmal nicht als Bild öffnen:\n");
    for (const unbrauchbar &u : fehler)
        text += QStringLiteral("\n• %1: %2").arg(u.datei, u.grund);
    text += keinesUebrig ? QStringLiteral("\n\nEs bleibt kein Bild übrig. Bitte starten Sie Klangmal mit Bilddateien (zum Beispiel JPEG oder PNG).")
                         : QStringLiteral("\n\nDie übrigen Bilder werden geöffnet.");
    return text;
}
