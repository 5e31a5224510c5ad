#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace start {

// What a command line asks for. "--version" and "--help" are options only as the one and only word:
// among other words, or beside pictures, they name pictures like every other word. "--verschicken"
// is one only as the first of several words.
enum class aufrufart {
    bilder,  // open the words as pictures and pages (none: the instruction window)
    version, // print the version and end
    hilfe,   // print the usage and end
    verschicken, // "--verschicken" and pages after it: write each page for sending, without a window
};

aufrufart aufrufartWaehlen(const std::vector<QByteArray> &woerter);

QString versionText(); // "Klangmal <version>"
QString hilfeText();

} // namespace start
