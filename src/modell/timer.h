#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Watches the window's width once a second. It starts from the screen width, so its first tick
// lays the view out at the window's real width.
class Timer : public QObject
{
    Q_OBJECT
public:
    Timer(int bildschirmBreite, std::function<int()> fensterBreite, std::function<void()> erneuern,
          QObject *parent = nullptr);

    int altebreite;

    void tick();

private:
    std::function<int()> fensterBreite;
    std::function<void()> erneuernAufruf;
    QTimer takt;
};
