#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QFile;
class QObject;
class QProcess;

// Everything that differs between the operating systems, one implementation file per system
// (plattform_unix.cpp, plattform_windows.cpp; CMake picks one).
namespace plattform {

// The system's own name for itself: "Windows", "Linux", "Darwin", …
QString betriebssystem();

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

    friend bool operator==(const dateikennung &, const dateikennung &) = default;
};
dateikennung dateiLesen(const QFile &offen); // of the file as it is open
dateikennung dateiLesen(const QString &pfad);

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

// Starts the process in a group of its own, so that it can be ended together with every process
// it starts. Call before QProcess::start.
void eigeneProzessgruppe(QProcess &p);

// Kills the process `pid` started with eigeneProzessgruppe, and its group where the system has
// one. Safe from any thread.
void prozessgruppeBeenden(qint64 pid);

// While the returned object lives, a request from outside to end the program (SIGTERM or SIGINT;
// on Windows Ctrl+C or the console closing) calls `beenden` on the event loop of the thread that
// made the object, with the number of the signal, instead of killing the process at once. A second
// request while the first is handled ends the process the system's way.
std::unique_ptr<QObject> endeanfragenAbfangen(std::function<void(int signal)> beenden);

} // namespace plattform
