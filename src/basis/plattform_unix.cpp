#include "basis/plattform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace basis {

std::vector<QByteArray> plattform::befehlszeilenwoerter(int argc, const char *const *argv)
{
    std::vector<QByteArray> woerter;
    for (int i = 1; i < argc && argv[i]; ++i)
        woerter.emplace_back(argv[i]);
    return woerter;
}

void plattform::ausgabeAnKonsole() {}

QString plattform::betriebssystem()
{
    utsname u{};
    if (uname(&u) != 0)
        return QStringLiteral("Unix");
    return QString::fromLocal8Bit(u.sysname);
}

plattform::hilfeworte plattform::hilfeFuerDasSystem()
{
    return {QStringLiteral("klangmal"), QStringLiteral("im aktuellen Ordner"), QStringLiteral("./"),
            QStringLiteral("man klangmal")};
}

QString plattform::seitenordner(const QString &arbeitsordner, const QString &)
{
    return arbeitsordner;
}

QString plattform::ordnerFuerMenschen(const QString &ordner)
{
    const QString heim = QDir::cleanPath(QDir::homePath());
    const QString pfad = QDir::cleanPath(ordner);
    if (heim.isEmpty() || heim == QStringLiteral("/"))
        return pfad;
    if (pfad == heim)
        return QStringLiteral("~");
    if (pfad.startsWith(heim + u'/'))
        return u'~' + pfad.mid(heim.size());
    return pfad;
}

bool plattform::fadenprioritaetSenken()
{
#ifdef __linux__
    // Linux gives every thread a nice value of its own.
    return setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10) == 0;
#else
    return false;
#endif
}

namespace {

plattform::dateikennung kennung(const struct stat &s)
{
    plattform::dateikennung d;
    d.groesse = qint64(s.st_size);
    d.geaendertNs = qint64(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
    d.statusNs = qint64(s.st_ctim.tv_sec) * 1000000000 + s.st_ctim.tv_nsec;
    d.knoten = quint64(s.st_ino);
    d.geraet = quint64(s.st_dev);
    d.art = S_ISREG(s.st_mode) ? dateiart::gewoehnlich : S_ISDIR(s.st_mode) ? dateiart::ordner : dateiart::besondere;
    return d;
}

} // namespace

plattform::dateikennung plattform::dateiLesen(const QFile &offen)
{
    struct stat s{};
    if (offen.handle() >= 0 && ::fstat(offen.handle(), &s) == 0)
        return kennung(s);
    return {};
}

plattform::dateikennung plattform::dateiLesen(const QString &pfad)
{
    struct stat s{};
    if (::stat(QFile::encodeName(pfad).constData(), &s) == 0)
        return kennung(s);
    return {};
}

dateiart plattform::lesenOeffnen(QFile &datei, QString &fehler)
{
    // O_NONBLOCK returns at once for a pipe without a writer, and a device or socket is closed
    // again before anyone reads it.
    const int fd = ::open(QFile::encodeName(datei.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        fehler = qt_error_string(errno);
        return dateiart::fehlt;
    }
    struct stat s{};
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        ::close(fd);
        return S_ISDIR(s.st_mode) ? dateiart::ordner : dateiart::besondere;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!datei.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fehler = datei.errorString();
        return dateiart::fehlt;
    }
    return dateiart::gewoehnlich;
}

void plattform::rueckschreibenAnstossen(int handle, qint64 von, qint64 laenge)
{
#ifdef __linux__
    // Only starts the writeback; a failure shows again at the final sync.
    ::sync_file_range(handle, von, laenge, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(handle);
    Q_UNUSED(von);
    Q_UNUSED(laenge);
#endif
}

bool plattform::fremdeVerknuepfung(const QString &pfad)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(pfad).constData(), &info) == 0 && S_ISLNK(info.st_mode) && info.st_uid != ::geteuid();
}

bool plattform::datenAufDiePlatte(int handle)
{
    return ::fdatasync(handle) == 0;
}

void plattform::ordnerAufDiePlatte(const QString &ordner)
{
    // A new file's name lives in its folder, which is written back on its own schedule.
    const int fd = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

struct plattform::prozessgruppe::daten
{
    std::atomic<pid_t> pid{0};
};

plattform::prozessgruppe::prozessgruppe(QProcess &p) : d(std::make_unique<daten>())
{
    p.setChildProcessModifier([] { setpgid(0, 0); });
}

plattform::prozessgruppe::~prozessgruppe() = default;

void plattform::prozessgruppe::gestartet(qint64 pid)
{
    d->pid = pid_t(pid);
}

void plattform::prozessgruppe::beenden()
{
    // The group is the child's own: it shares its id with the child.
    if (const pid_t pid = d->pid; pid > 0)
        ::kill(-pid, SIGKILL);
}

namespace {

// The write end of the self-pipe: a signal handler can reach nothing else.
volatile sig_atomic_t weckerFd = -1;

void signalAngekommen(int signal)
{
    const unsigned char nummer = static_cast<unsigned char>(signal);
    const int fd = weckerFd;
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, &nummer, 1);
    }
}

// Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop: the handler only writes the signal's
// number into a pipe, which a socket notifier watches.
class endeanfragen : public QObject
{
public:
    explicit endeanfragen(std::function<void(int)> beenden) : beenden(std::move(beenden))
    {
        if (::pipe2(fd, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        leser = new QSocketNotifier(fd[0], QSocketNotifier::Read, this);
        QObject::connect(leser, &QSocketNotifier::activated, this, [this] {
            unsigned char nummer = 0;
            while (::read(fd[0], &nummer, 1) == 1)
                this->beenden(nummer);
        });
        weckerFd = fd[1];
        struct sigaction a{};
        a.sa_handler = &signalAngekommen;
        sigemptyset(&a.sa_mask);
        // A second signal finds the system's own action again and ends the process at once.
        a.sa_flags = SA_RESTART | SA_RESETHAND;
        sigaction(SIGTERM, &a, &altTerm);
        sigaction(SIGINT, &a, &altInt);
        sigaction(SIGHUP, &a, &altHup);
        aktiv = true;
    }

    ~endeanfragen() override
    {
        if (aktiv) {
            sigaction(SIGTERM, &altTerm, nullptr);
            sigaction(SIGINT, &altInt, nullptr);
            sigaction(SIGHUP, &altHup, nullptr);
            weckerFd = -1;
        }
        delete leser;
        for (int f : fd)
            if (f >= 0)
                ::close(f);
    }

private:
    std::function<void(int)> beenden;
    int fd[2] = {-1, -1};
    QSocketNotifier *leser = nullptr;
    struct sigaction altTerm{}, altInt{}, altHup{};
    bool aktiv = false;
};

} // namespace

std::unique_ptr<QObject> plattform::endeanfragenAbfangen(std::function<void(int)> beenden)
{
    return std::make_unique<endeanfragen>(std::move(beenden));
}

} // namespace basis
