#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <span>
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
    using uhr = std::chrono::steady_clock;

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

    void abwarten();        // until every job handed over is done
    bool untaetig() const;  // nothing queued and no job under way
    void beenden();         // does what is queued and joins; later jobs are dropped
    // Like beenden, but waits only until `bis`: false when the thread is still inside a job then.
    // It stays the owner's, to wait for again or to let go.
    bool beenden(uhr::time_point bis);

    // For threads held by something nothing interrupts (a sound server that stopped answering):
    // each of `faeden` that does not end by `bis` is left to finish its jobs alone and to end
    // with the process, and `satz` goes to stderr once if any was. The jobs' captures keep alive
    // what they use; of the auftragsfaden, the thread touches only state it shares. How many were left.
    static int beendenOderLassen(std::span<auftragsfaden *const> faeden, uhr::time_point bis, const QString &satz);

private:
    struct zustand;
    void aufhoerenLassen();

    std::shared_ptr<zustand> z; // shared with the thread, which may outlive its owner when let go
    std::thread faden;
};

} // namespace basis
