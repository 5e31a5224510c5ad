#pragma once

#include <QString>

namespace basis {

// The one form of a line on stderr: "Klangmal: <text>", written in a single call so that threads
// do not mix their lines.
void fehlerMelden(const QString &text);

} // namespace basis
