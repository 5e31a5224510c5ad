#pragma once

#include <QString>

class QWidget;

// The platform's file dialog of the first start on Windows: where does ffmpeg.exe live?
// Returns the chosen path, or an empty string when the user cancels.
QString ersteinrichtungFragen(const QString &arbeitsverzeichnis);

enum class meldungsart { hinweis, warnung, fehler };

// A modal message box titled "Klangmal".
void meldungZeigen(meldungsart art, const QString &text, QWidget *eltern = nullptr);
