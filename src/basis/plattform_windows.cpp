#include "basis/plattform.h"

#include <QDateTime>
#include <QDir>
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

namespace basis {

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

QString plattform::ordnerFuerMenschen(const QString &ordner)
{
    return QDir::toNativeSeparators(QDir::cleanPath(ordner));
}

plattform::hilfeworte plattform::hilfeFuerDasSystem()
{
    // No manual page on Windows: the instruction window, which the Start menu's entry opens.
    return {QStringLiteral("klangmal.exe"),
            QStringLiteral("neben dem ersten Bild (ohne Bild im Ordner Dokumente)"), QStringLiteral(".\\"),
            QStringLiteral("die Anleitung, die Klangmal ohne Bilder zeigt (Startmenü → Klangmal)")};
}

bool plattform::fadenprioritaetSenken()
{
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL) != 0;
}

namespace {

// FILETIME counts 100 ns since 1601; the times here count ns since 1970.
qint64 nanosekunden(LARGE_INTEGER t)
{
    return (t.QuadPart - 116444736000000000LL) * 100;
}

// The volume's serial number and the file's number on it are what an inode and its device are on
// Unix: a file replaced by another (even one of the same size and times) has another number.
plattform::dateikennung kennung(HANDLE h)
{
    plattform::dateikennung d;
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO zeiten;
    if (!GetFileInformationByHandle(h, &info)
        || !GetFileInformationByHandleEx(h, FileBasicInfo, &zeiten, sizeof zeiten))
        return d;
    d.groesse = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    d.geaendertNs = nanosekunden(zeiten.LastWriteTime);
    d.statusNs = nanosekunden(zeiten.ChangeTime);
    d.knoten = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    d.geraet = info.dwVolumeSerialNumber;
    d.art = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? dateiart::ordner : dateiart::gewoehnlich;
    return d;
}

} // namespace

plattform::dateikennung plattform::dateiLesen(const QString &pfad)
{
    // Only its attributes are asked for: this opens any file, also one another program has open.
    const HANDLE h = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(pfad).utf16()),
                                 FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD fehler = GetLastError();
        if (fehler == ERROR_FILE_NOT_FOUND || fehler == ERROR_PATH_NOT_FOUND)
            return {};
        // There, but not even its attributes are ours to read: what the folder says of it.
        const QFileInfo info(pfad);
        dateikennung d;
        if (info.exists()) {
            d.groesse = info.size();
            d.geaendertNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
            d.art = info.isDir() ? dateiart::ordner : info.isFile() ? dateiart::gewoehnlich : dateiart::besondere;
        }
        return d;
    }
    const dateikennung d = kennung(h);
    CloseHandle(h);
    return d;
}

plattform::dateikennung plattform::dateiLesen(const QFile &offen)
{
    const intptr_t h = _get_osfhandle(offen.handle());
    if (h == -1)
        return dateiLesen(offen.fileName());
    return kennung(reinterpret_cast<HANDLE>(h));
}

dateiart plattform::lesenOeffnen(QFile &datei, QString &fehler)
{
    // Windows has no pipes or devices among the files of a folder.
    if (const dateiart art = dateiartVon(datei.fileName()); art == dateiart::ordner || art == dateiart::besondere)
        return art;
    if (!datei.open(QIODevice::ReadOnly)) {
        fehler = datei.errorString();
        return dateiart::fehlt;
    }
    return dateiart::gewoehnlich;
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
        // A child that crashes ends at once with its exception code (the runner names the crash)
        // instead of waiting on the system's error report or a debugger until its deadline.
        grenzen.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE
                                                 | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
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
    // Ended from outside, as a Unix signal ends it: with an exception code, which QProcess reports
    // as a crash and not as the child's own exit status.
    if (d->imJob)
        TerminateJobObject(d->job, STATUS_CONTROL_C_EXIT);
    else if (d->prozess)
        TerminateProcess(d->prozess, STATUS_CONTROL_C_EXIT);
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

} // namespace basis
