#include "ton/aufnahmestelle.h"

#include "basis/kindprozess.h"
#include "basis/meldung.h"
#include "ton/audiosystem.h"

#include <QPromise>

#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace ton {

namespace {

struct faden
{
    std::thread t;
    std::weak_ptr<aufnahme> arbeiter; // empty for the test recording
    std::shared_ptr<std::atomic<bool>> zuEnde;
};

} // namespace

// Shared with the starters the workers hold, which may outlive the stelle: they then find it closed.
struct aufnahmestelle::daten
{
    aufnahme::einstellungen vorgabe;
    std::shared_ptr<basis::kindabbruch> abbruch = std::make_shared<basis::kindabbruch>();
    std::mutex m;
    bool geschlossen = false;
    std::list<faden> faeden;
    aufnahmestelle *stelle = nullptr; // whose signal tells the workers' stages; none once it has ended

    bool starten(std::weak_ptr<aufnahme> arbeiter, std::function<void()> arbeit)
    {
        std::lock_guard sperre(m);
        if (geschlossen)
            return false;
        // Threads that have ended are joined here, so the list does not grow over a long session.
        for (auto it = faeden.begin(); it != faeden.end();) {
            if (*it->zuEnde) {
                it->t.join();
                it = faeden.erase(it);
            } else {
                ++it;
            }
        }
        auto zuEnde = std::make_shared<std::atomic<bool>>(false);
        std::thread t([arbeit = std::move(arbeit), zuEnde]() mutable {
            arbeit();
            arbeit = nullptr; // drops the worker here, on its own thread, before the thread counts as ended
            *zuEnde = true;
        });
        faeden.push_back({std::move(t), std::move(arbeiter), std::move(zuEnde)});
        return true;
    }
};

aufnahmestelle::aufnahmestelle(aufnahme::einstellungen vorgabe, QObject *eltern)
    : QObject(eltern), d(std::make_shared<daten>())
{
    d->vorgabe = std::move(vorgabe);
    d->stelle = this;
}

aufnahmestelle::~aufnahmestelle()
{
    beenden();
}

void aufnahmestelle::beenden()
{
    std::list<faden> warten;
    {
        std::lock_guard sperre(d->m);
        d->geschlossen = true;
        d->stelle = nullptr;
        warten.swap(d->faeden);
    }
    for (faden &f : warten)
        if (auto a = f.arbeiter.lock())
            a->schalter = false;
    d->abbruch->abbrechen();
    // Captures end within their short wait for a buffer, converters are killed: what is still
    // running after that waits inside the sound library for a server that stopped answering,
    // and nothing interrupts it. Such a thread is left to end with the process; it holds its
    // worker, which no one reads any more.
    const auto bis = std::chrono::steady_clock::now() + haengtNach;
    int haengend = 0;
    for (faden &f : warten) {
        while (!*f.zuEnde && std::chrono::steady_clock::now() < bis)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (*f.zuEnde) {
            f.t.join();
        } else {
            f.t.detach();
            ++haengend;
        }
    }
    if (haengend > 0)
        basis::fehlerMelden(QStringLiteral("Das Audiosystem antwortet nicht; Klangmal wartet nicht länger auf seine Aufnahmen."));
}

std::shared_ptr<aufnahme> aufnahmestelle::neu()
{
    return neu(d->vorgabe);
}

std::shared_ptr<aufnahme> aufnahmestelle::neu(aufnahme::einstellungen e)
{
    std::weak_ptr<daten> stelle = d;
    auto starter = [stelle](std::shared_ptr<aufnahme> a) {
        const auto s = stelle.lock();
        if (!s)
            return false;
        std::weak_ptr<aufnahme> beobachtet = a;
        return s->starten(std::move(beobachtet), [a = std::move(a)]() mutable { aufnahme::lauf(std::move(a)); });
    };
    // Called on the worker's thread, which the station joins before it goes: a station seen
    // here outlives the signal.
    auto melder = [stelle](const std::shared_ptr<aufnahme> &a, aufnahme::stufe st) {
        aufnahmestelle *ziel = nullptr;
        if (const auto s = stelle.lock()) {
            std::lock_guard sperre(s->m);
            ziel = s->stelle;
        }
        if (ziel)
            Q_EMIT ziel->gemeldet(a, st);
    };
    return std::shared_ptr<aufnahme>(new aufnahme(std::move(e), std::move(starter), std::move(melder), d->abbruch));
}

std::shared_ptr<aufnahme> aufnahmestelle::wiederhergestellt(QByteArray mp3, QByteArray pcm)
{
    std::shared_ptr<aufnahme> a = neu();
    a->vorratSetzen({std::move(mp3), std::move(pcm)});
    a->start();
    return a;
}

std::shared_ptr<aufnahme> aufnahmestelle::seitenaufnahme(const QByteArray &mp3)
{
    std::shared_ptr<aufnahme> a = neu();
    a->mp3Uebernehmen(mp3);
    return a;
}

QFuture<basis::ergebnis<void>> aufnahmestelle::probeaufnahme()
{
    // Dropped unfinished when the station is closed: the future is then cancelled.
    auto versprechen = std::make_shared<QPromise<basis::ergebnis<void>>>();
    QFuture<basis::ergebnis<void>> zukunft = versprechen->future();
    versprechen->start();
    const std::chrono::milliseconds warten = d->vorgabe.audioGeduld;
    d->starten({}, [versprechen, warten] {
        basis::ergebnis<void> e = probeaufnehmen(warten);
        if (!e)
            basis::fehlerMelden(QStringLiteral("Die Probeaufnahme schlug fehl: ") + e.satz());
        versprechen->addResult(std::move(e));
        versprechen->finish();
    });
    return zukunft;
}

void aufnahmestelle::alleStoppen()
{
    std::lock_guard sperre(d->m);
    for (faden &f : d->faeden)
        if (auto a = f.arbeiter.lock())
            a->schalter = false;
}

} // namespace ton
