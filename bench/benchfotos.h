#pragma once

#include <QString>
#include <QStringList>

// Large generated photos for the benchmarks, cached between runs in a folder of /tmp.
QStringList benchFotos(int anzahl, int breite = 6000, int hoehe = 4000);

// Peak resident set size of this process so far, in MB.
double spitzenRssMb();

// Decodes the whole picture and resamples it with Lanczos3 to the width: the way that keeps
// nothing between redraws, the baseline our cache is measured against.
void vollAufloesenUndSkalieren(const QByteArray &bytes, int breite);
