#include "basis/auftragsfaden.h"

auftragsfaden::auftragsfaden() : faden([this] { arbeiten(); })
{
}

auftragsfaden::~auftragsfaden()
{
    beenden();
}

void auftragsfaden::auftrag(std::function<void()> a)
{
    {
        std::lock_guard l(m);
        if (aufhoeren)
            return;
        warteschlange.push_back(std::move(a));
    }
    cv.notify_all();
}

void auftragsfaden::abwarten()
{
    std::unique_lock l(m);
    cv.wait(l, [this] { return warteschlange.empty() && !beschaeftigt; });
}

void auftragsfaden::beenden()
{
    {
        std::lock_guard l(m);
        aufhoeren = true;
    }
    cv.notify_all();
    if (faden.joinable())
        faden.join();
}

void auftragsfaden::arbeiten()
{
    std::unique_lock l(m);
    for (;;) {
        cv.wait(l, [this] { return aufhoeren || !warteschlange.empty(); });
        if (warteschlange.empty())
            return; // aufhoeren, and everything done
        std::function<void()> a = std::move(warteschlange.front());
        warteschlange.pop_front();
        beschaeftigt = true;
        l.unlock();
        a();
        a = nullptr; // what the job held goes here, on this thread
        l.lock();
        beschaeftigt = false;
        cv.notify_all();
    }
}
