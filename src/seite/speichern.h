#pragma once

#include "seite/seite.h"

#include <QString>

#include <chrono>
#include <memory>
#include <vector>

struct sitzung;
struct punkteliste;

struct speicherergebnis
{
    bool geschrieben = false;
    QString meldung; // German text for the user: the error, or a note such as silent MP3s written; empty when there is nothing to say
};

// Key s: writes the feedback page to `zielpfad` from the current photos and points. Called once
// every recording worker has ended. A failure leaves the previous file as it was.
speicherergebnis speichern(const sitzung &s, const QString &zielpfad, const QString &konverter,
                           std::chrono::milliseconds frist = std::chrono::seconds(60),
                           zeilenende ende = plattformZeilenende());

// The points as the page shows them, numbered from 0 in list order, with one data URL each.
std::vector<seitenpunkt> seitenpunkte(const punkteliste &p, const std::vector<std::shared_ptr<const QByteArray>> &dataurls);

// Streams the page into a QSaveFile at `zielpfad`: the file is replaced only by a complete page.
speicherergebnis seiteSpeichern(const QString &zielpfad, const std::vector<seitenfoto> &fotos,
                                const std::vector<seitenpunkt> &punkte, zeilenende ende);
