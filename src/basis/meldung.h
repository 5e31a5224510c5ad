#pragma once

#include <QString>

// The one form of a line on stderr: "Klangmal: <text>", written in a single call so that threads
// do not mix their lines.
void fehlerMelden(const QString &text);
