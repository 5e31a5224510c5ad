#pragma once

// The test's own PulseAudio server (scripts/dienste.sh: audio_starten, PULSE_RUNTIME_PATH) stopped
// with SIGSTOP, as a server stops answering that hangs: its connections stay open and nothing
// comes back. It runs on again (SIGCONT) when the object goes, whatever the test did.

#include <QFile>
#include <QString>

#include <csignal>
#include <sys/types.h>

class tonserverAngehalten
{
public:
    // The server's process, from the pid file in its runtime folder; 0 when there is none.
    static pid_t prozess()
    {
        QFile f(qEnvironmentVariable("PULSE_RUNTIME_PATH", QStringLiteral("/tmp/klangmal-pulse")) + QStringLiteral("/pid"));
        return f.open(QIODevice::ReadOnly) ? pid_t(f.readAll().trimmed().toLong()) : 0;
    }

    tonserverAngehalten() : pid(prozess()) {}
    ~tonserverAngehalten() { weiter(); }
    tonserverAngehalten(const tonserverAngehalten &) = delete;
    tonserverAngehalten &operator=(const tonserverAngehalten &) = delete;

    bool anhalten()
    {
        angehalten = pid > 0 && ::kill(pid, SIGSTOP) == 0;
        return angehalten;
    }
    void weiter()
    {
        if (angehalten)
            ::kill(pid, SIGCONT);
        angehalten = false;
    }

private:
    pid_t pid = 0;
    bool angehalten = false;
};
