#pragma once

#include "seite/seite.h"
#include "seite/seitenleser.h"

#include <QByteArray>
#include <QSize>
#include <QStringList>

#include <map>

namespace seite {

class zeilenquelle;

// What the lines of a page say about each photo and point, by its number in the page, before
// it is judged whole or not.
struct fototeile
{
    int datenzeilen = 0;
    bool daten = false;
    bool groesse = false;
    QByteArray medientyp;
    modell::fotobytes bytes;      // where the decoded bytes were put
    QSize kopfgroesse;    // as the decoder reads it from them; invalid when they are no picture
    QString kopftyp;      // the media type their content tells
    QSize pixel;
    QStringList fehler; // what is wrong with it, as the end of a German sentence
};

struct punktteile
{
    int tonzeilen = 0;
    bool ton = false;
    bool h = false;
    bool v = false;
    bool farbe = false;
    modell::punkt wert; // as far as read; fotonummer: the photo's number in the page
    QByteArray mp3;
    QStringList fehler;
};

struct seitenteile
{
    zeilenende ende = zeilenende::lf;
    std::map<qint64, fototeile> fotos;
    std::map<qint64, punktteile> punkte;
    QStringList allgemein; // German sentences on damage that belongs to no one part
    QByteArray geruest;    // the page's lines without their data, to compare with the writer's
};

// Reads every line of a page whose beginning has been recognised, through one buffer of fixed
// size; every data URL is decoded straight into the bytes of its part. A photo's bytes are held
// only while its line is read, then put into a storage on disk.
seitenteile seitenteileLesen(zeilenquelle &quelle, zeilenende ende);

// Keeps the parts that are whole, numbered without gaps, and names what the others lack; when
// everything is whole, compares the rest of the page with what the writer writes for it.
geleseneseite zusammensetzen(seitenteile &&t, const QString &name);

// Adds a reason once, and only a few: a crafted page may repeat a line a million times.
inline void melden(QStringList &liste, const QString &text, qsizetype hoechstens = 4)
{
    if (liste.size() < hoechstens && !liste.contains(text))
        liste << text;
}

} // namespace seite
