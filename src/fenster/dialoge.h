#pragma once

#include "ablauf/mitteilung.h"

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace fenster {

// The platform's file dialog of the first start on Windows: where does ffmpeg.exe live?
// Returns the chosen path, or an empty string when the user cancels.
QString ersteinrichtungFragen(const QString &startordner);

// Message boxes titled "Klangmal". Their text is plain text: a file name is shown as it is, never
// read as markup.

// Modal; returns once the user has closed it. For the start, before any window runs.
void meldungZeigen(ablauf::meldungsart art, const QString &text, QWidget *eltern = nullptr);

// Opens the box over `eltern` and returns at once; the box deletes itself when closed.
QMessageBox *meldungOeffnen(ablauf::meldungsart art, const QString &text, QWidget *eltern);

// The question when the window closes with comments that are in no page yet, titled "Klangmal":
// "Speichern" (default, Return), "Verwerfen" and "Abbrechen" (Escape, and the box's own close),
// each also by Alt and its underlined first letter.
// Opens the box over `eltern` and returns at once; `antwort` hears the choice.
QMessageBox *schliessenFragen(QWidget *eltern, std::function<void(ablauf::schliessantwort)> antwort);
// Modal, for the end of the desktop session: its manager waits for the answer.
ablauf::schliessantwort schliessenFragenUndWarten(QWidget *eltern);

// The start's question after a crash, before any window: "Wiederherstellen" (default, Return) or
// "Verwerfen" (Alt+V). Escape and the title bar's close do nothing: the journal is either taken or
// discarded. `keine` only when the program is asked to end meanwhile.
enum class wiederherstellantwort { wiederherstellen, verwerfen, keine };
wiederherstellantwort wiederherstellenFragen(const QString &frage);

// The question before replacing a page another session wrote: "Neuer Name" (default, Return),
// "Ersetzen" and "Abbrechen" (Escape), each also by Alt and its underlined first letter.
// Opens the box over `eltern` and returns at once; `antwort` hears the choice.
QMessageBox *seiteVergebenFragen(const QString &text, QWidget *eltern, std::function<void(ablauf::vergebenantwort)> antwort);

// Like meldungOeffnen for a page the folder would not take: the box offers to choose another
// folder and calls `gewaehlt` with it once the user has chosen one.
QMessageBox *ordnerAnbieten(const QString &text, QWidget *eltern, std::function<void(const QString &)> gewaehlt);

} // namespace fenster
