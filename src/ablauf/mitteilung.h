#pragma once

// What the session tells the user and what the user answers it; the window chooses the boxes.

namespace ablauf {

// How a message to the user weighs.
enum class meldungsart { hinweis, warnung, fehler };

// The question when the window closes with comments that are in no page yet: "Speichern",
// "Verwerfen" or "Abbrechen".
enum class schliessantwort { speichern, verwerfen, abbrechen };

// What a request to close the window comes to.
enum class schliessweg {
    schliessen, // the window goes now (a save that runs finishes first, the program ends after it)
    fragen,     // there is unsaved work: ask, and hand the answer to the session
};

// What the end of the desktop session comes to.
enum class sitzungsendeweg {
    weiter, // nothing to ask: the session may end (the journal keeps any work)
    fragen, // ask and wait: the session manager waits for the answer
};

// The question when the page to be written is one another running session wrote (a second window
// in the same folder): save under a name of its own, replace it, or not save.
enum class vergebenantwort { neuerName, ersetzen, abbrechen };

} // namespace ablauf
