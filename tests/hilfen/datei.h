#pragma once

// Files as the tests read and make them.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// The whole file; empty when it cannot be read.
inline QByteArray lesen(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A picture of one colour in `ordner`, in the format its name ends with; its path.
inline QString bildSchreiben(const QTemporaryDir &ordner, const QString &name, QSize groesse, QColor farbe)
{
    QImage bild(groesse, QImage::Format_RGB32);
    bild.fill(farbe);
    const QString pfad = ordner.filePath(name);
    bild.save(pfad);
    return pfad;
}
