#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>

// Collects what is written to file descriptor 2 (by us and by child processes) while it lives.
class stderrMitschnitt
{
public:
    stderrMitschnitt()
    {
        datei.open();
        std::fflush(stderr);
        alt = dup(STDERR_FILENO);
        dup2(datei.handle(), STDERR_FILENO);
    }
    ~stderrMitschnitt() { ende(); }
    QByteArray ende()
    {
        if (alt >= 0) {
            std::fflush(stderr);
            dup2(alt, STDERR_FILENO);
            close(alt);
            alt = -1;
            QFile f(datei.fileName());
            if (f.open(QIODevice::ReadOnly))
                text = f.readAll();
        }
        return text;
    }

private:
    QTemporaryFile datei;
    int alt = -1;
    QByteArray text;
};
