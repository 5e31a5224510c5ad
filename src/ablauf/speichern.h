#pragma once

#include "seite/seite.h"

#include <QString>

#include <chrono>
#include <memory>
#include <vector>

class kindabbruch;
struct sitzung;
struct punkteliste;

struct speicherergebnis
{
    bool geschrieben = false;
    QString meldung; // German text for the user: the error, or a note such as silent MP3s written; empty when there is nothing to say
    bool anderenOrdnerAnbieten = false; // the folder refused the page; another folder may take it

    // Set by speicherlauf: what the page holds and where it went.
    QString zielpfad{};
    quint64 stand{};                  // punkteliste::stand of the points written
    std::vector<quint64> kennungen{}; // their kennungen, in page order
};

// Key s: writes the feedback page to `zielpfad` from the photos and points of `s`. Waits for
// the recording workers still encoding, all of them within `wartefrist`; one that has not ended
// by then is named in the message and nothing is written. `frist` bounds each encoding done
// here; `abbruch` ends them early, and then nothing is written. A failure leaves the previous
// file as it was. Runs on any thread; blocks.
speicherergebnis speichern(const sitzung &s, const QString &zielpfad, const QString &konverter,
                           std::chrono::milliseconds frist = std::chrono::seconds(60),
                           zeilenende ende = plattformZeilenende(),
                           std::chrono::milliseconds wartefrist = std::chrono::seconds(75),
                           kindabbruch *abbruch = nullptr);

// The points as the page shows them, numbered from 0 in list order, with one data URL each.
std::vector<seitenpunkt> seitenpunkte(const punkteliste &p, const std::vector<std::shared_ptr<const QByteArray>> &dataurls);

// Streams the page into a QSaveFile at `zielpfad`: the file is replaced only by a complete page.
// A `zielpfad` that is a symbolic link of another user's is refused: it may point at any file of ours.
speicherergebnis seiteSpeichern(const QString &zielpfad, const std::vector<seitenfoto> &fotos,
                                const std::vector<seitenpunkt> &punkte, zeilenende ende);
