#include "ton/aufnahme.h"

#include "basis/kindprozess.h"
#include "basis/meldung.h"
#include "ton/audiosystem.h"
#include "ton/konverter.h"

#include <condition_variable>
#include <mutex>

struct aufnahme::daten
{
    einstellungen e;
    starter starten;
    std::shared_ptr<kindabbruch> abbruch;
    std::atomic<bool> gestartet{false};
    std::atomic<bool> fertig{false};
    std::atomic<bool> fehlgeschlagen{false};

    mutable std::mutex m; // guards the two results and the time stamps
    mutable std::condition_variable zuEnde;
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

aufnahme::aufnahme(einstellungen e, starter s, std::shared_ptr<kindabbruch> abbruch) : d(std::make_unique<daten>())
{
    d->e = std::move(e);
    d->starten = std::move(s);
    d->abbruch = std::move(abbruch);
}

aufnahme::~aufnahme() = default;

void aufnahme::start()
{
    if (d->gestartet.exchange(true))
        return;
    d->stempeln(&zeitpunkte::gestartet);
    if (!d->starten(shared_from_this())) {
        // Its window has closed: a recording that never began.
        d->fehlgeschlagen = true;
        beenden();
    }
}

void aufnahme::lauf(std::shared_ptr<aufnahme> selbst)
{
    selbst->run();
    selbst->beenden();
    // If the point was removed meanwhile, the worker ends here, on its own thread.
}

void aufnahme::beenden()
{
    {
        std::lock_guard sperre(d->m);
        d->zeit.ende = zeitpunkte::uhr::now();
        d->fertig = true;
    }
    d->zuEnde.notify_all();
}

void aufnahme::run()
{
    std::vector<qint16> samples;
    {
        eingabestrom strom(d->e.audioGeduld);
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

    const kodierergebnis mp3 = alsMp3(*ton, d->e.konverter, d->e.konverterFrist, d->abbruch.get());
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
