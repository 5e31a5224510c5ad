#pragma once

#include <QString>

// The file in the working directory that remembers where the converter lives: its whole content
// is the path, in the platform's 8-bit text encoding, with no line end.
inline const QString pfadangabeName = QStringLiteral("pfadangabe.txt");

struct pfadangabeInhalt
{
    bool ok = false;
    QString pfad;   // the whole content, untrimmed
    QString fehler; // German reason when !ok
};

pfadangabeInhalt pfadangabeLesen(const QString &datei);

// Writes `pfad` whole or not at all. Returns an empty string on success, otherwise a German reason.
QString pfadangabeSchreiben(const QString &datei, const QString &pfad);
