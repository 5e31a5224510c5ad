/*
 * Picks the run's mode by testing the search result in a fixed order, where the first match wins.
 */
#include "start/startmodus.h"

namespace start {

startmodus startmodusWaehlen(int suchergebnis, int argumentzahl, const QString &betriebssystem)
{
    // Has to come before the general test for 1 below, which would otherwise give Windows
    // konverterFehlt.
    if (suchergebnis == 1 && betriebssystem == QLatin1String("Windows"))
        return startmodus::ersteinrichtung;
    // main passes 1 plus the number of words, so 1 means no words and two words give 3.
    if (suchergebnis == 0 && argumentzahl <= 1)
        return startmodus::anleitungsfenster;
    if (suchergebnis == 0)
        return startmodus::arbeitsfenster;
    if (suchergebnis == 1)
        return startmodus::konverterFehlt;
    return startmodus::keiner;
}

QString konverterFehltText()
{
    return QStringLiteral(
        "Klangmal braucht das Programm ffmpeg, um Ihre gesprochenen Kommentare aufzuzeichnen, "
        "hat es aber nicht gefunden.\n\n"
        "Bitte installieren Sie ffmpeg, unter Debian oder Ubuntu zum Beispiel mit dem Befehl\n\n"
        "    sudo apt install ffmpeg\n\n"
        "und starten Sie Klangmal danach erneut.");
}

} // namespace start
