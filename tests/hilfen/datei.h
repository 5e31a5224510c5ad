#pragma once

// Files and processes as the tests look at them.

#include <QByteArray>
#include <QFile>
#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>
#endif

// The whole file; empty when it cannot be read.
inline QByteArray lesen(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the file whole (replacing what was there); false when it cannot.
inline bool schreibenNach(const QString &pfad, const QByteArray &bytes)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Whether the process runs: it exists and has not ended (on Linux: is no zombie waiting for a
// parent to collect it).
inline bool lebt(qint64 pid)
{
#ifdef Q_OS_WIN
    const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!h)
        return false;
    DWORD status = 0;
    const bool laeuft = GetExitCodeProcess(h, &status) && status == STILL_ACTIVE;
    CloseHandle(h);
    return laeuft;
#else
    const QByteArray stat = lesen(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype klammer = stat.lastIndexOf(')');
    return klammer > 0 && stat.size() > klammer + 2 && stat[klammer + 2] != 'Z';
#endif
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

// This process's memory in kB: resident now and the peak since it started (on Windows the working
// set and its peak). Neither is −1 where the system answers. A peak cannot be reset on Windows:
// to see the peak of one piece of work, do it in a process of its own.
struct speicherstand
{
    qint64 jetzt = -1;
    qint64 spitze = -1;
};

inline speicherstand speicherLesen()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS z{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &z, sizeof z))
        return {};
    return {qint64(z.WorkingSetSize / 1024), qint64(z.PeakWorkingSetSize / 1024)};
#else
    return {statusKb("VmRSS"), statusKb("VmHWM")};
#endif
}
