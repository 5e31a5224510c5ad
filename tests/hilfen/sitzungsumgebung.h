#pragma once

// What the tests of the session and of the working window start from: two photos (red 800 × 600,
// blue 600 × 800) in a folder of their own, and each test's own data folder, so that every test
// finds its recovery journals alone. For tests that link Qt Gui.

#include "bilddatei.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

struct sitzungsumgebung
{
    QTemporaryDir ordner;
    QStringList bilder;
    std::unique_ptr<QTemporaryDir> daten;

    // In initTestCase: the photos. False when they cannot be made.
    bool fotosAnlegen()
    {
        bilder << bildSchreiben(ordner, QStringLiteral("a.png"), {800, 600}, QColor(200, 30, 30))
               << bildSchreiben(ordner, QStringLiteral("b.png"), {600, 800}, QColor(30, 30, 200));
        return ordner.isValid() && QFile::exists(bilder[0]) && QFile::exists(bilder[1]);
    }

    // In init: a new data folder (XDG_DATA_HOME) for the test that follows.
    bool neueDaten()
    {
        daten = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", QFile::encodeName(daten->path()));
        return daten->isValid();
    }
};
