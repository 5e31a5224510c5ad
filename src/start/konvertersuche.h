#pragma once

#include "basis/ergebnis.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace start {

// A command run without a shell gives its exit status, or fails when it could not be started,
// did not finish in time or crashed.
using befehlslaeufer = std::function<basis::ergebnis<int>(const QString &programm, const QStringList &argumente)>;

// Runs `programm` with explicit arguments and no input, its output and error output ignored, and
// kills it with every process it started when `frist` is over.
basis::ergebnis<int> befehlAusfuehren(const QString &programm, const QStringList &argumente,
                               std::chrono::milliseconds frist);

// Everything the converter search asks the system, so that both branches can run anywhere.
struct suchumgebung
{
    QString betriebssystem;
    befehlslaeufer befehl;    // runs the search command `which` (not on Windows)
    QString programmordner;   // Windows: the folder of klangmal.exe, where the setup program puts ffmpeg.exe
    QString pfadangabeOrdner; // Windows: where the first-run set-up keeps the path file
    QStringList suchpfad;     // the directories of the executable search path
};

suchumgebung echteSuchumgebung();

struct konverterfund
{
    int suchergebnis = 1; // 0 found, 1 not found, otherwise the search command's exit status
    QString konverter;    // the converter's path; empty for `ffmpeg` on the search path (not on Windows)
    QString hinweis;      // German note when the search had to help itself
};

konverterfund ffmpegsuchen(const suchumgebung &u);
konverterfund ffmpegsuchen();

} // namespace start
