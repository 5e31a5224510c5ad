#pragma once

// Bytes that no encoder or reader can guess, the same for the same seed.

#include <QByteArray>
#include <QRandomGenerator>

inline QByteArray zufallsbytes(qsizetype n, quint32 saat)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator z(saat);
    for (char &c : b)
        c = char(z.bounded(256));
    return b;
}
