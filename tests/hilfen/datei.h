#pragma once

// Files and processes as the tests look at them.

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

// The whole file; empty when it cannot be read.
inline QByteArray lesen(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// `n` bytes that no compression shrinks, the same for the same `saat`.
inline QByteArray zufallsbytes(qsizetype n, quint32 saat)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator zufall(saat);
    for (char &c : b)
        c = char(zufall.bounded(256));
    return b;
}

// Writes the file whole (replacing what was there); false when it cannot.
inline bool schreibenNach(const QString &pfad, const QByteArray &bytes)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Whether the process runs: it exists and is no zombie waiting for a parent to collect it.
inline bool lebt(qint64 pid)
{
    const QByteArray stat = lesen(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype klammer = stat.lastIndexOf(')');
    return klammer > 0 && stat.size() > klammer + 2 && stat[klammer + 2] != 'Z';
}

// A line of /proc/self/status in kB ("VmRSS" now, "VmHWM" the peak since the last reset); −1
// when there is none.
inline qint64 statusKb(const char *feld)
{
    for (const QByteArray &zeile : lesen(QStringLiteral("/proc/self/status")).split('\n'))
        if (zeile.startsWith(QByteArray(feld).append(':')))
            return zeile.mid(qstrlen(feld) + 1).trimmed().split(' ').front().toLongLong();
    return -1;
}
