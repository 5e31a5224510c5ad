#pragma once

#include <QString>

namespace ablauf {

// The notice after an undo (`zurueck`) or redo of added pictures: how many pictures, and how many
// comments came with them (a page's), went or came back, and how to undo that.
QString bilderSchrittText(int bilder, int kommentare, bool zurueck);

} // namespace ablauf
