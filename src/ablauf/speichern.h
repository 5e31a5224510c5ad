#pragma once

#include "basis/ergebnis.h"
#include "seite/seite.h"

#include <QString>

#include <chrono>
#include <memory>
#include <vector>

class kindabbruch;
struct sitzung;
struct punkteliste;

// A page written, and what the user should hear of it: the points that went with a silent
// recording; empty when there is nothing to tell.
struct seitegespeichert
{
    QString hinweis;
};

// Key s: writes the feedback page to `zielpfad` from the photos and points of `s`. Waits for
// the recording workers still encoding, all of them within `wartefrist`; one that has not ended
// by then is named in the message and nothing is written. `frist` bounds each encoding done
// here; `abbruch` ends them early, and then nothing is written. A failure leaves the previous
// file as it was; it is of the kind `ort` when another folder may take the page. Runs on any
// thread; blocks.
ergebnis<seitegespeichert> speichern(const sitzung &s, const QString &zielpfad, const QString &konverter,
                                     std::chrono::milliseconds frist = std::chrono::seconds(60),
                                     zeilenende ende = plattformZeilenende(),
                                     std::chrono::milliseconds wartefrist = std::chrono::seconds(75),
                                     kindabbruch *abbruch = nullptr);

// The points as the page shows them, numbered from 0 in list order, with one data URL each.
std::vector<seitenpunkt> seitenpunkte(const punkteliste &p, const std::vector<std::shared_ptr<const QByteArray>> &dataurls);

// Streams the page into a QSaveFile at `zielpfad`: the file is replaced only by a complete page.
// A `zielpfad` that is a symbolic link of another user's is refused: it may point at any file of ours.
ergebnis<void> seiteSpeichern(const QString &zielpfad, const std::vector<seitenfoto> &fotos,
                              const std::vector<seitenpunkt> &punkte, zeilenende ende);
