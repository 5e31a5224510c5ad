#include "basis/plattform.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QProcess>

#include <atomic>
#include <csignal>
#include <io.h>

#include <windows.h>

QString plattform::betriebssystem()
{
    return QStringLiteral("Windows");
}

bool plattform::fadenprioritaetSenken()
{
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL) != 0;
}

plattform::dateikennung plattform::dateiLesen(const QString &pfad)
{
    // No inode: a file replaced by one of the same size and times goes unnoticed here, the
    // checksum still tells it.
    const QFileInfo info(pfad);
    dateikennung d;
    if (!info.exists())
        return d;
    d.groesse = info.size();
    d.geaendertNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    d.statusNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    return d;
}

plattform::dateikennung plattform::dateiLesen(const QFile &offen)
{
    return dateiLesen(offen.fileName());
}

void plattform::rueckschreibenAnstossen(int, qint64, qint64)
{
    // Windows writes back on its own; there is no call to start it early.
}

bool plattform::fremdeVerknuepfung(const QString &)
{
    // Creating links needs rights an attacker in a shared folder does not have by default.
    return false;
}

bool plattform::datenAufDiePlatte(int handle)
{
    return _commit(handle) == 0;
}

void plattform::ordnerAufDiePlatte(const QString &)
{
    // NTFS writes a new file's entry with the file's own metadata.
}

void plattform::eigeneProzessgruppe(QProcess &p)
{
    p.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments *a) { a->flags |= CREATE_NEW_PROCESS_GROUP; });
}

void plattform::prozessgruppeBeenden(qint64 pid)
{
    // Windows has no process groups to kill: the process itself is ended. The converter starts
    // no processes of its own.
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid))) {
        TerminateProcess(h, 1);
        CloseHandle(h);
    }
}

namespace {

class endeanfragen;

// The console's handler runs on a thread of its own and can reach nothing else.
std::atomic<endeanfragen *> empfaenger{nullptr};
std::atomic<bool> schonGefragt{false};

BOOL WINAPI konsolenEreignis(DWORD art);

class endeanfragen : public QObject
{
public:
    explicit endeanfragen(std::function<void(int)> beenden) : beenden(std::move(beenden))
    {
        empfaenger = this;
        SetConsoleCtrlHandler(&konsolenEreignis, TRUE);
    }
    ~endeanfragen() override
    {
        SetConsoleCtrlHandler(&konsolenEreignis, FALSE);
        empfaenger = nullptr;
    }
    void melden(int signal)
    {
        QMetaObject::invokeMethod(this, [this, signal] { beenden(signal); }, Qt::QueuedConnection);
    }

private:
    std::function<void(int)> beenden;
};

BOOL WINAPI konsolenEreignis(DWORD art)
{
    endeanfragen *e = empfaenger;
    if (!e || schonGefragt.exchange(true))
        return FALSE; // the system's own handling: the process ends
    e->melden(art == CTRL_C_EVENT ? SIGINT : SIGTERM);
    return TRUE;
}

} // namespace

std::unique_ptr<QObject> plattform::endeanfragenAbfangen(std::function<void(int)> beenden)
{
    return std::make_unique<endeanfragen>(std::move(beenden));
}
