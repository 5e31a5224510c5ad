#include "ton/aufnahme.h"

#include "basis/meldung.h"
#include "ton/audiosystem.h"
#include "ton/konverter.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace {

// Every worker thread is kept here until someone joins it: the worker object cannot own its
// thread, since the thread may be the last owner of the worker and end on its own.
struct faden
{
    std::thread t;
    std::weak_ptr<aufnahme> arbeiter;
    std::shared_ptr<std::atomic<bool>> zuEnde;
};

struct verzeichnis
{
    std::mutex m;
    std::list<faden> faeden;

    void abwarten()
    {
        for (;;) {
            std::list<faden> warten;
            {
                std::lock_guard sperre(m);
                warten.swap(faeden);
            }
            if (warten.empty())
                return;
            for (faden &f : warten)
                f.t.join();
        }
    }

    // A test or program that never called alleAbwarten must still not leave a thread running.
    ~verzeichnis()
    {
        stoppen();
        abwarten();
    }

    void stoppen()
    {
        std::lock_guard sperre(m);
        for (faden &f : faeden)
            if (auto a = f.arbeiter.lock())
                a->schalter = false;
    }
};

verzeichnis &faeden()
{
    static verzeichnis v;
    return v;
}

} // namespace

struct aufnahme::daten
{
    einstellungen e;
    std::atomic<bool> gestartet{false};
    std::atomic<bool> fertig{false};
    std::atomic<bool> fehlgeschlagen{false};

    mutable std::mutex m; // guards the two results and the time stamps
    mutable std::condition_variable zuEnde; // told under m when fertig becomes true
    std::shared_ptr<const klang> ton;
    std::shared_ptr<const QByteArray> url;
    zeitpunkte zeit;

    void stempeln(zeitpunkte::uhr::time_point zeitpunkte::*feld)
    {
        const auto jetzt = zeitpunkte::uhr::now();
        std::lock_guard sperre(m);
        zeit.*feld = jetzt;
    }
};

aufnahme::aufnahme(einstellungen e) : d(std::make_unique<daten>())
{
    d->e = std::move(e);
}

aufnahme::~aufnahme() = default;

std::shared_ptr<aufnahme> aufnahme::neu(einstellungen e)
{
    return std::shared_ptr<aufnahme>(new aufnahme(std::move(e)));
}

void aufnahme::start()
{
    if (d->gestartet.exchange(true))
        return;
    d->stempeln(&zeitpunkte::gestartet);
    verzeichnis &v = faeden();
    std::lock_guard sperre(v.m);
    // Threads that have ended are joined here, so the list does not grow over a long session.
    for (auto it = v.faeden.begin(); it != v.faeden.end();) {
        if (*it->zuEnde) {
            it->t.join();
            it = v.faeden.erase(it);
        } else {
            ++it;
        }
    }
    auto zuEnde = std::make_shared<std::atomic<bool>>(false);
    std::thread t([selbst = shared_from_this(), zuEnde]() mutable {
        lauf(std::move(selbst));
        *zuEnde = true;
    });
    v.faeden.push_back({std::move(t), weak_from_this(), std::move(zuEnde)});
}

void aufnahme::lauf(std::shared_ptr<aufnahme> selbst)
{
    selbst->run();
    selbst->d->stempeln(&zeitpunkte::ende);
    {
        // Under the lock: a waiter that has just found fertig false is sure to be told.
        std::lock_guard sperre(selbst->d->m);
        selbst->d->fertig = true;
    }
    selbst->d->zuEnde.notify_all();
    // If the point was removed meanwhile, the worker ends here, on its own thread.
}

void aufnahme::run()
{
    std::vector<qint16> samples;
    {
        eingabestrom strom;
        if (!strom.offen()) {
            d->fehlgeschlagen = true;
            fehlerMelden(QStringLiteral("Keine Aufnahme: ") + strom.fehler());
            return;
        }
        d->stempeln(&zeitpunkte::stromLaeuft);
        int i = 0;
        while (schalter.load() && i < d->e.grenze) {
            const size_t alt = samples.size();
            samples.resize(alt + pufferFrames);
            if (!strom.lesen(samples.data() + alt)) {
                // What was read so far is kept: the user spoke it.
                samples.resize(alt);
                fehlerMelden(QStringLiteral("Die Aufnahme endet vorzeitig: ") + strom.fehler());
                break;
            }
            if (i == 0)
                d->stempeln(&zeitpunkte::ersterPuffer);
            ++i;
        }
        d->stempeln(&zeitpunkte::aufnahmeEnde);
        std::lock_guard sperre(d->m);
        d->zeit.puffer = i;
    } // stream stopped and closed, library shut down

    // Released before the first read: one silent buffer still makes a playable sound and a valid MP3.
    if (samples.empty())
        samples.assign(pufferFrames, 0);

    auto ton = std::make_shared<const klang>(normalisiert(std::move(samples)));
    {
        std::lock_guard sperre(d->m);
        d->ton = ton;
        d->zeit.normalisiert = zeitpunkte::uhr::now();
    }

    const kodierergebnis mp3 = alsMp3(*ton, d->e.konverter, d->e.konverterFrist);
    if (mp3.mp3.isEmpty()) {
        fehlerMelden(QStringLiteral("Die Aufnahme bleibt ohne MP3: ") + mp3.fehler);
        return;
    }
    auto url = std::make_shared<const QByteArray>(mp3DataUrl(mp3.mp3));
    std::lock_guard sperre(d->m);
    d->url = std::move(url);
}

std::shared_ptr<const klang> aufnahme::normalizedsound() const
{
    std::lock_guard sperre(d->m);
    return d->ton;
}

std::shared_ptr<const QByteArray> aufnahme::dataurl() const
{
    std::lock_guard sperre(d->m);
    return d->url;
}

bool aufnahme::fertig() const
{
    return d->fertig;
}

bool aufnahme::abwarten(std::chrono::milliseconds frist) const
{
    std::unique_lock sperre(d->m);
    return d->zuEnde.wait_for(sperre, frist, [this] { return d->fertig.load(); });
}

bool aufnahme::aufnahmeFehlgeschlagen() const
{
    return d->fehlgeschlagen;
}

aufnahme::zeitpunkte aufnahme::messung() const
{
    std::lock_guard sperre(d->m);
    return d->zeit;
}

void aufnahme::alleStoppen()
{
    faeden().stoppen();
}

void aufnahme::alleAbwarten()
{
    faeden().abwarten();
}
