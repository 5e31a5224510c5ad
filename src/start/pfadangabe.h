#pragma once

#include "basis/ergebnis.h"

#include <QString>

namespace start {

// The file that remembers where the converter lives, on Windows, where the first-run set-up asks for
// it: its whole content is the path, in the platform's 8-bit text encoding, with no line end.
inline const QString pfadangabeName = QStringLiteral("pfadangabe.txt");

// Its folder: the program's data folder of this user (on Windows %LOCALAPPDATA%\klangmal), which
// the user can write whatever folder the program was started in, and which stays from one start
// to the next; the recovery journals live there too.
QString pfadangabeOrdner();

// The whole content, untrimmed.
basis::ergebnis<QString> pfadangabeLesen(const QString &datei);

// Writes `pfad` whole or not at all.
basis::ergebnis<void> pfadangabeSchreiben(const QString &datei, const QString &pfad);

} // namespace start
