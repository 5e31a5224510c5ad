#include "basis/auftragsfaden.h"

#include "basis/meldung.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace basis {

struct auftragsfaden::zustand
{
    mutable std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> warteschlange;
    bool beschaeftigt = false;
    bool aufhoeren = false;
    bool beendet = false; // the thread has done its last job and is about to return
    std::chrono::milliseconds taktzeit{0};
    std::function<void()> taktarbeit;

    void arbeiten();
};

auftragsfaden::auftragsfaden() : z(std::make_shared<zustand>())
{
    faden = std::thread([z = z] { z->arbeiten(); });
}

auftragsfaden::~auftragsfaden()
{
    beenden();
}

void auftragsfaden::auftrag(std::function<void()> a)
{
    {
        std::lock_guard l(z->m);
        if (z->aufhoeren)
            return;
        z->warteschlange.push_back(std::move(a));
    }
    z->cv.notify_all();
}

void auftragsfaden::imTakt(std::chrono::milliseconds takt, std::function<void()> f)
{
    {
        std::lock_guard l(z->m);
        z->taktzeit = takt;
        z->taktarbeit = std::move(f);
    }
    z->cv.notify_all();
}

void auftragsfaden::abwarten()
{
    std::unique_lock l(z->m);
    z->cv.wait(l, [this] { return z->warteschlange.empty() && !z->beschaeftigt; });
}

bool auftragsfaden::untaetig() const
{
    std::lock_guard l(z->m);
    return z->warteschlange.empty() && !z->beschaeftigt;
}

void auftragsfaden::aufhoerenLassen()
{
    {
        std::lock_guard l(z->m);
        z->aufhoeren = true;
    }
    z->cv.notify_all();
}

void auftragsfaden::beenden()
{
    aufhoerenLassen();
    if (faden.joinable())
        faden.join();
}

bool auftragsfaden::beenden(uhr::time_point bis)
{
    aufhoerenLassen();
    if (!faden.joinable())
        return true;
    {
        std::unique_lock l(z->m);
        if (!z->cv.wait_until(l, bis, [this] { return z->beendet; }))
            return false;
    }
    faden.join();
    return true;
}

int auftragsfaden::beendenOderLassen(std::span<auftragsfaden *const> faeden, uhr::time_point bis, const QString &satz)
{
    // All are told first, so they wind down side by side within the one deadline.
    for (auftragsfaden *f : faeden)
        f->aufhoerenLassen();
    int gelassen = 0;
    for (auftragsfaden *f : faeden) {
        if (!f->beenden(bis)) {
            f->faden.detach();
            ++gelassen;
        }
    }
    if (gelassen > 0)
        fehlerMelden(satz);
    return gelassen;
}

void auftragsfaden::zustand::arbeiten()
{
    std::unique_lock l(m);
    auto naechsterTakt = uhr::now();
    bool taktBekannt = false;
    for (;;) {
        const auto bereit = [this] { return aufhoeren || !warteschlange.empty(); };
        if (!taktarbeit) {
            cv.wait(l, [&] { return bereit() || taktarbeit; });
        } else {
            if (!taktBekannt)
                naechsterTakt = uhr::now() + taktzeit;
            taktBekannt = true;
            // Due whether or not jobs came in between: a busy owner is refreshed like a quiet one.
            cv.wait_until(l, naechsterTakt, bereit);
            if (!aufhoeren && uhr::now() >= naechsterTakt) {
                naechsterTakt = uhr::now() + taktzeit;
                std::function<void()> t = taktarbeit;
                l.unlock();
                t();
                l.lock();
                continue;
            }
        }
        if (!bereit())
            continue; // the takt was just set
        if (warteschlange.empty())
            break; // aufhoeren, and everything done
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
    beendet = true;
    cv.notify_all();
}

} // namespace basis
