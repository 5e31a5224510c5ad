#include "basis/plattform.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <io.h>

#include <windows.h>
// after windows.h, which they need
#include <shellapi.h>
#include <tlhelp32.h>

std::vector<QByteArray> plattform::befehlszeilenwoerter(int, const char *const *)
{
    std::vector<QByteArray> woerter;
    int anzahl = 0;
    LPWSTR *w = CommandLineToArgvW(GetCommandLineW(), &anzahl);
    if (!w)
        return woerter;
    for (int i = 1; i < anzahl; ++i)
        woerter.push_back(QString::fromWCharArray(w[i]).toUtf8());
    LocalFree(w);
    return woerter;
}

void plattform::ausgabeAnKonsole()
{
    const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    if (h && h != INVALID_HANDLE_VALUE)
        return; // redirected into a file or a pipe
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        std::freopen("CONOUT$", "w", stdout);
}

QString plattform::betriebssystem()
{
    return QStringLiteral("Windows");
}

QString plattform::seitenordner(const QString &, const QString &ersteDatei)
{
    if (!ersteDatei.isEmpty())
        return QFileInfo(ersteDatei).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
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

// The job is made before the start and the child created suspended: it runs only once it is in
// the job, so nothing it starts can escape. Closing the job's last handle ends whatever is left in
// it, also when this program dies.
struct plattform::prozessgruppe::daten
{
    HANDLE job = nullptr;
    HANDLE prozess = nullptr; // ended alone when it could not join the job
    std::atomic<bool> imJob{false};
};

plattform::prozessgruppe::prozessgruppe(QProcess &p) : d(std::make_unique<daten>())
{
    d->job = CreateJobObjectW(nullptr, nullptr);
    if (d->job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION grenzen{};
        grenzen.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(d->job, JobObjectExtendedLimitInformation, &grenzen, sizeof grenzen);
    }
    // Its own console group as well: a Ctrl+C meant for this program does not reach it.
    p.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *a) {
        a->flags |= CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED;
    });
}

plattform::prozessgruppe::~prozessgruppe()
{
    if (d->prozess)
        CloseHandle(d->prozess);
    if (d->job)
        CloseHandle(d->job);
}

namespace {

// Resumes the threads of a process created suspended: its first thread is the only one.
void weiterlaufenLassen(DWORD pid)
{
    const HANDLE bild = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (bild == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 faden{};
    faden.dwSize = sizeof faden;
    for (BOOL weiter = Thread32First(bild, &faden); weiter; weiter = Thread32Next(bild, &faden)) {
        if (faden.th32OwnerProcessID != pid)
            continue;
        if (const HANDLE h = OpenThread(THREAD_SUSPEND_RESUME, FALSE, faden.th32ThreadID)) {
            ResumeThread(h);
            CloseHandle(h);
        }
    }
    CloseHandle(bild);
}

} // namespace

void plattform::prozessgruppe::gestartet(qint64 pid)
{
    d->prozess = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(pid));
    d->imJob = d->job && d->prozess && AssignProcessToJobObject(d->job, d->prozess);
    weiterlaufenLassen(DWORD(pid));
}

void plattform::prozessgruppe::beenden()
{
    if (d->imJob)
        TerminateJobObject(d->job, 1);
    else if (d->prozess)
        TerminateProcess(d->prozess, 1);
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
