/*
 * Runs jobs one after another on a single thread, plus an optional periodic task. Callers change
 * the shared state under m and signal cv; arbeiten waits on it and releases the lock while foreign
 * code runs, so jobs may hand over further jobs.
 */
#include "basis/auftragsfaden.h"

namespace basis {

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

void auftragsfaden::imTakt(std::chrono::milliseconds takt, std::function<void()> f)
{
    {
        std::lock_guard l(m);
        taktzeit = takt;
        taktarbeit = std::move(f);
    }
    cv.notify_all();
}

void auftragsfaden::abwarten()
{
    std::unique_lock l(m);
    // An empty queue is not enough, as the last job has left it while still running. A job must
    // not call this: it would wait for itself.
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
    auto naechsterTakt = std::chrono::steady_clock::now();
    bool taktBekannt = false;
    for (;;) {
        const auto bereit = [this] { return aufhoeren || !warteschlange.empty(); };
        if (!taktarbeit) {
            cv.wait(l, [&] { return bereit() || taktarbeit; });
        } else {
            if (!taktBekannt)
                naechsterTakt = std::chrono::steady_clock::now() + taktzeit;
            taktBekannt = true;
            // Due whether or not jobs came in between: a busy owner is refreshed like a quiet one.
            cv.wait_until(l, naechsterTakt, bereit);
            // Once ending has begun the periodic task is skipped and only the queue is emptied.
            if (!aufhoeren && std::chrono::steady_clock::now() >= naechsterTakt) {
                naechsterTakt = std::chrono::steady_clock::now() + taktzeit;
                // Copied under the lock, because imTakt may replace taktarbeit while the copy
                // runs.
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
            return; // aufhoeren, and everything done
        std::function<void()> a = std::move(warteschlange.front());
        warteschlange.pop_front();
        beschaeftigt = true;
        l.unlock();
        a();
        // Cleared before beschaeftigt falls, so abwarten returns only after the job's captures are
        // destroyed.
        a = nullptr; // what the job held goes here, on this thread
        l.lock();
        beschaeftigt = false;
        cv.notify_all();
    }
}

} // namespace basis
