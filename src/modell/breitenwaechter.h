#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace modell {

// Watches the window's width once a second. It starts from the screen width, so its first look
// lays the view out at the window's real width.
class breitenwaechter : public QObject
{
    Q_OBJECT
public:
    breitenwaechter(int bildschirmBreite, std::function<int()> fensterBreite, std::function<void()> erneuern,
                    QObject *parent = nullptr);

    // Asks for the window's width now and renews the view when it changed; then waits a second.
    void pruefen();

private:
    int altebreite;
    std::function<int()> fensterBreite;
    std::function<void()> erneuernAufruf;
    QTimer takt;
};

} // namespace modell
