#pragma once

#include "basis/ergebnis.h"

#include <QString>

// The file in the working directory that remembers where the converter lives: its whole content
// is the path, in the platform's 8-bit text encoding, with no line end.
inline const QString pfadangabeName = QStringLiteral("pfadangabe.txt");

// The whole content, untrimmed.
ergebnis<QString> pfadangabeLesen(const QString &datei);

// Writes `pfad` whole or not at all.
ergebnis<void> pfadangabeSchreiben(const QString &datei, const QString &pfad);
