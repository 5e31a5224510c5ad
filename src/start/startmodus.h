#pragma once

#include <QString>

namespace start {

// The one thing a run does, chosen once at start.
enum class startmodus {
    ersteinrichtung,   // Windows without converter: ask where ffmpeg.exe is, then end
    anleitungsfenster, // converter found, no picture named
    arbeitsfenster,    // converter found, pictures named
    konverterFehlt,    // no converter elsewhere: say how to install it, end with status 1
    keiner,            // the search command failed otherwise: end without a window
};

startmodus startmodusWaehlen(int suchergebnis, int argumentzahl, const QString &betriebssystem);

// The message for startmodus::konverterFehlt.
QString konverterFehltText();

} // namespace start
