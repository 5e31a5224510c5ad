#pragma once

// Pictures as the tests make and compare them; for tests that link Qt Gui.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <cmath>

// A picture of one colour in `ordner`, in the format its name ends with; its path.
inline QString bildSchreiben(const QTemporaryDir &ordner, const QString &name, QSize groesse, QColor farbe)
{
    QImage bild(groesse, QImage::Format_RGB32);
    bild.fill(farbe);
    const QString pfad = ordner.filePath(name);
    bild.save(pfad);
    return pfad;
}

// Peak signal-to-noise ratio of two pictures of the same size over their RGB values, in dB; 99
// for equal pictures.
inline double psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    double summe = 0;
    for (int zeile = 0; zeile < x.height(); ++zeile) {
        const uchar *p = x.constScanLine(zeile), *q = y.constScanLine(zeile);
        for (int i = 0; i < x.width() * 3; ++i)
            summe += double(p[i] - q[i]) * double(p[i] - q[i]);
    }
    const double mse = summe / (double(x.width()) * x.height() * 3);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}
