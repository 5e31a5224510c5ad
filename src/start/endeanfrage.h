#pragma once

#include <QObject>

#include <memory>

namespace start {

// What SIGTERM, SIGINT or SIGHUP asked for. The request ends the event loop that runs, during the start
// also a message box's own, after which the start must not go on to open the next window.
class endeanfrage
{
public:
    endeanfrage(); // catches the requests while it lives
    ~endeanfrage();

    bool gestellt() const { return signal != 0; }
    int status() const { return 128 + signal; } // the exit status the shell expects after the signal

private:
    int signal = 0;
    std::unique_ptr<QObject> abfangen;
};

} // namespace start
