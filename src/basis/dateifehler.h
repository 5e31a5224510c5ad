#pragma once

#include <QString>

class QFileDevice;

namespace basis {

// Why a file could not be opened, written or read, as the end of a German sentence the user can
// act on, with the system's own words in brackets where it has some: "auf dem Datenträger ist kein
// Platz mehr (No space left on device)". Never "Unknown error": a failure the file did not name
// (a sync to the disk) is named by what was being done.
QString dateifehlerText(const QFileDevice &d);

} // namespace basis
