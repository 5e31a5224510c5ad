#pragma once

#include <QFuture>
#include <QPromise>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace basis {

// A long-lived worker: one thread of its owner's that takes jobs in the order they were handed
// over. A job with a result gives a QFuture, which comes home through a QFutureWatcher or
// QFuture::then with a context object. The owner ends it (beenden, or its destructor): what is
// queued is still done, then the thread is joined.
class auftragsfaden
{
public:
    auftragsfaden();
    ~auftragsfaden();
    auftragsfaden(const auftragsfaden &) = delete;
    auftragsfaden &operator=(const auftragsfaden &) = delete;

    void auftrag(std::function<void()> a);
    // `f` on the thread whenever `takt` has passed without a job: for work a quiet owner still
    // has to do now and then (a lock that others must see refreshed).
    void imTakt(std::chrono::milliseconds takt, std::function<void()> f);

    // `f` on the thread; its value, or the exception it threw, in the future.
    template<typename F>
    auto ausfuehren(F f) -> QFuture<std::invoke_result_t<F>>
    {
        using T = std::invoke_result_t<F>;
        auto versprechen = std::make_shared<QPromise<T>>();
        QFuture<T> zukunft = versprechen->future();
        versprechen->start();
        auftrag([versprechen, f = std::move(f)]() mutable {
            try {
                if constexpr (std::is_void_v<T>)
                    f();
                else
                    versprechen->addResult(f());
            } catch (...) {
                versprechen->setException(std::current_exception());
            }
            versprechen->finish();
        });
        return zukunft;
    }

    void abwarten(); // until every job handed over is done
    void beenden();  // does what is queued and joins; later jobs are dropped

private:
    void arbeiten();

    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> warteschlange;
    bool beschaeftigt = false;
    bool aufhoeren = false;
    std::chrono::milliseconds taktzeit{0};
    std::function<void()> taktarbeit;
    std::thread faden; // last: starts once everything above exists
};

} // namespace basis
