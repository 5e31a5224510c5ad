#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// One picture of the column. Keeps the file's bytes (the page embeds them unchanged, and every
// display size is decoded from them) but never the full decoded picture.
struct foto
{
    QString datei;        // the path as given on the command line
    QByteArray bytes;     // the file exactly as stored
    QString medientyp;    // from the file name; from the content when the name gives none
    QSize pixel;          // upright pixel size of the source picture
    int anzeigebreit = 0; // set by anzeigen
    int anzeigehoch = 0;

    // "data:" + media type + ";base64," — the data URL is streamed, never held whole.
    QByteArray dataurlKopf() const;
    QByteArray dataurl() const; // whole, for small pictures and tests

    // Lays the photo out at a display width: the height is (height ÷ width) × display width,
    // the quotient first, truncated toward zero.
    void anzeigen(int breite);
    static int anzeigehoehe(QSize pixel, int breite);
};
