#pragma once

#include "basis/dateiart.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class QFile;
class QObject;
class QProcess;

namespace basis {

// Everything that differs between the operating systems, one implementation file per system
// (plattform_unix.cpp, plattform_windows.cpp; CMake picks one).
namespace plattform {

// The command line's words after the program's name. On Unix the bytes the system gave, whatever
// their encoding; on Windows the wide command line in UTF-8 (argv there is in the ANSI code page,
// which garbles every name it cannot spell).
std::vector<QByteArray> befehlszeilenwoerter(int argc, const char *const *argv);

// Lets standard output reach the console the program was started from. A Windows program with
// windows has none of its own and would write into nothing; where output is redirected, or on
// Unix, nothing changes.
void ausgabeAnKonsole();

// The system's own name for itself: "Windows", "Linux", "Darwin", …
QString betriebssystem();

// How the usage text (--help) speaks on this system, where its users type, save and read
// differently.
struct hilfeworte
{
    QString programm;  // the program as its users type it: "klangmal", "klangmal.exe"
    QString seitenort; // where `s` puts the page unless chosen (see seitenordner)
    QString hier;      // the working folder in a path, for a file named like an option: "./", ".\\"
    QString mehr;      // where more is told
};
hilfeworte hilfeFuerDasSystem();

// The folder a page is saved in unless the user chose one. On Unix the working folder, where the
// program was started. On Windows the folder of the first picture or page opened: a program started
// from the Start menu or by „Öffnen mit“ gets a working folder the user neither looks at nor, often,
// may write to; without a file, the user's documents.
QString seitenordner(const QString &arbeitsordner, const QString &ersteDatei);

// A folder as the system's file manager names it to the user: on Unix the home folder as „~“
// („~/Schule/7b“), on Windows the whole path with backslashes, as Explorer shows it.
QString ordnerFuerMenschen(const QString &ordner);

// Lowers the priority of the calling thread, so that background work never takes the processor
// from the window. True when the system did it.
bool fadenprioritaetSenken();

// What the system says of a file: enough to tell a file changed or replaced since it was seen.
struct dateikennung
{
    qint64 groesse = -1;    // −1: there is no such file
    qint64 geaendertNs = 0; // last change of the content
    qint64 statusNs = 0;    // last change of the file's entry (Unix ctime); no one can set it back
    quint64 knoten = 0;     // inode, where the system has one
    quint64 geraet = 0;
    dateiart art = dateiart::fehlt; // a folder or a pipe where a picture was is told as such

    friend bool operator==(const dateikennung &, const dateikennung &) = default;
};
dateikennung dateiLesen(const QFile &offen); // of the file as it is open
dateikennung dateiLesen(const QString &pfad);

// Opens the file named by `datei` for reading if it is a regular file, without waiting for anyone:
// a pipe put where a picture was would block an ordinary open until a writer comes. Gives what
// stands there; only with `gewoehnlich` is `datei` open. With `fehlt`, `fehler` says why it could
// not be opened.
dateiart lesenOeffnen(QFile &datei, QString &fehler);

// Has the system start writing `laenge` bytes of the open file `handle` from `von` on to the disk,
// without waiting for it. Where the system has no such call, nothing happens.
void rueckschreibenAnstossen(int handle, qint64 von, qint64 laenge);

// Waits until what was written to the open file `handle` is on the disk (its data; times and
// such need not be). True when it is.
bool datenAufDiePlatte(int handle);

// Whether `pfad` is a symbolic link that another user owns. Such a link in a shared folder may
// point at any file of ours. Where the system's links have no owner, false.
bool fremdeVerknuepfung(const QString &pfad);

// Waits until the entries of the folder, such as the name of a new file in it, are on the disk.
// Where the system keeps them with the file's own data, nothing happens.
void ordnerAufDiePlatte(const QString &ordner);

// A child process together with every process it starts, so that all of them can be ended at
// once: on Unix the child's own process group, on Windows a job object (which also ends them
// should this program die first). Made before QProcess::start; told of the start after it.
class prozessgruppe
{
public:
    explicit prozessgruppe(QProcess &p);
    ~prozessgruppe();
    prozessgruppe(const prozessgruppe &) = delete;
    prozessgruppe &operator=(const prozessgruppe &) = delete;

    // After a successful start: puts the process into the group and lets it run.
    void gestartet(qint64 pid);

    // Kills the process and every process of its group. Safe from any thread, before and after
    // the start and after the end.
    void beenden();

private:
    struct daten;
    std::unique_ptr<daten> d;
};

// While the returned object lives, a request from outside to end the program (SIGTERM, SIGINT or
// SIGHUP, which a closed terminal or a logout sends; on Windows Ctrl+C or the console closing) calls `beenden` on the event loop of the thread that
// made the object, with the number of the signal, instead of killing the process at once. A second
// request while the first is handled ends the process the system's way.
std::unique_ptr<QObject> endeanfragenAbfangen(std::function<void(int signal)> beenden);

} // namespace plattform

} // namespace basis
