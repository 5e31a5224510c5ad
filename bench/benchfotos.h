#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Large generated photos for the benchmarks, cached between runs in a folder of /tmp.
QStringList benchFotos(int anzahl, int breite = 6000, int hoehe = 4000);

// As many of the large photos as make up about `bytes`.
QStringList benchFotosBis(qint64 bytes);

// A one-minute recording (a swelling 220 Hz tone) encoded by the real converter, as the pages of
// the benchmarks hold twenty of them; empty when the converter fails, which it says on stderr.
QByteArray minuteMp3();

// Every data URL of a page's text, its Base64 decoded into bytes of its own with the page
// reader's decoder: the baseline that holds the whole page.
std::vector<QByteArray> datenUrlsDekodieren(const QByteArray &text);

// A PDF whose pages are the pictures (img2pdf embeds JPEGs as they are), cached beside the first
// picture under `name`; empty when img2pdf fails, which it says on stderr.
QString benchPdf(const QStringList &bilder, const QString &name);

// One PNG of breite × hoehe (a smooth gradient), cached in /tmp like the photos.
QString benchPng(int breite, int hoehe);

// `anzahl` tiny PNGs of 16 × 12 pixels, cached in /tmp.
QStringList winzigeBilder(int anzahl);

// Peak resident set size of this process so far, in MB.
double spitzenRssMb();

// Processor time of this process so far (all threads), in ms.
double prozessorMs();

// Processes events until the process has used less than 5 % of one processor for a second (the
// background work is done) or `hoechstensMs` have passed; returns when it last was busy, in ms.
double warteBisRuhig(int hoechstensMs);

// Decodes the whole picture and resamples it with Lanczos3 to the width: the way that keeps
// nothing between redraws, the baseline our cache is measured against.
void vollAufloesenUndSkalieren(const QByteArray &bytes, int breite);
