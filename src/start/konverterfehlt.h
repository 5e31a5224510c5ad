#pragma once

namespace start {

// No converter on a system other than Windows: says so on stderr and in a message box, and
// returns the exit status 1.
int konverterFehltMelden();

} // namespace start
