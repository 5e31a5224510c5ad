#pragma once

#include <QString>

// The file that remembers where the converter lives, on Windows, where the first-run set-up asks for
// it: its whole content is the path, in the platform's 8-bit text encoding, with no line end.
inline const QString pfadangabeName = QStringLiteral("pfadangabe.txt");

// Its folder: the program's data folder of this user (on Windows %LOCALAPPDATA%\klangmal), which
// the user can write whatever folder the program was started in, and which stays from one start
// to the next; the recovery journals live there too.
QString pfadangabeOrdner();

struct pfadangabeInhalt
{
    bool ok = false;
    QString pfad;   // the whole content, untrimmed
    QString fehler; // German reason when !ok
};

pfadangabeInhalt pfadangabeLesen(const QString &datei);

// Writes `pfad` whole or not at all. Returns an empty string on success, otherwise a German reason.
QString pfadangabeSchreiben(const QString &datei, const QString &pfad);
