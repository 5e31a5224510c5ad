#include "ton/aufnahme.h"

#include "basis/kindprozess.h"
#include "basis/meldung.h"
#include "ton/audiosystem.h"
#include "ton/konverter.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

namespace ton {

struct aufnahme::daten
{
    einstellungen e;
    starter starten;
    melder melden;
    std::shared_ptr<basis::kindabbruch> abbruch;
    herkunft woher = herkunft::aufgenommen;
    std::optional<vorrat> gespeichert; // a journal's recording, taken by its run
    std::atomic<bool> gestartet{false};
    std::atomic<bool> fertig{false};
    std::atomic<bool> fehlgeschlagen{false};
    std::atomic<bool> stumm{false};
    std::atomic<int> pegel{0}; // the peak of the buffer captured last, while capturing
    std::atomic<bool> dekodierungLaeuft{false}; // a decoding runs
    std::atomic<bool> unabspielbar{false}; // the decoding failed: not tried again

    mutable std::mutex m; // guards the two results and the time stamps
    mutable std::condition_variable zuEnde;
    std::shared_ptr<const klang> ton;
    QByteArray mp3;
    zeitpunkte zeit;
    QString stoerung; // the last failure of its run, as told on stderr
    // A stream that stopped delivering: closing it may wait for the sound server as long as it
    // likes, so it is closed last, once the recording is finished (aufnahmestelle::beenden does not
    // wait for that).
    std::unique_ptr<eingabestrom> stockend;

    // A failure goes to stderr for the log and stays for the session, which shows it.
    void scheitern(const QString &text)
    {
        basis::fehlerMelden(text);
        std::lock_guard sperre(m);
        stoerung = text;
    }

    void stempeln(zeitpunkte::uhr::time_point zeitpunkte::*feld)
    {
        const auto jetzt = zeitpunkte::uhr::now();
        std::lock_guard sperre(m);
        zeit.*feld = jetzt;
    }
};

aufnahme::aufnahme(einstellungen e, starter s, melder m, std::shared_ptr<basis::kindabbruch> abbruch)
    : d(std::make_unique<daten>())
{
    d->e = std::move(e);
    d->starten = std::move(s);
    d->melden = std::move(m);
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

// By value: the run may hold the worker's last reference, and the worker then ends on its thread.
void aufnahme::lauf(std::shared_ptr<aufnahme> selbst) // NOLINT(performance-unnecessary-value-param)
{
    switch (selbst->d->woher) {
    case herkunft::seite:
        selbst->klangDekodieren();
        return;
    case herkunft::journal:
        selbst->zurueckholen();
        break;
    case herkunft::aufgenommen:
        selbst->run();
        break;
    }
    selbst->beenden();
    if (selbst->d->melden)
        selbst->d->melden(selbst, stufe::fertig);
    selbst->d->stockend.reset();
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
        auto strom = std::make_unique<eingabestrom>(d->e.audioGeduld);
        if (!strom->offen()) {
            d->fehlgeschlagen = true;
            d->scheitern(QStringLiteral("Keine Aufnahme: ") + strom->fehler());
            return;
        }
        d->stempeln(&zeitpunkte::stromLaeuft);
        int i = 0;
        while (schalter.load() && i < d->e.grenze) {
            const size_t alt = samples.size();
            samples.resize(alt + pufferFrames);
            const eingabestrom::gelesen g = strom->lesen(samples.data() + alt, schalter, d->e.stockFrist);
            if (g != eingabestrom::gelesen::ja) {
                // What was read so far is kept: the user spoke it.
                samples.resize(alt);
                d->scheitern(QStringLiteral("Die Aufnahme endet vorzeitig: ") + strom->fehler());
                if (g == eingabestrom::gelesen::stockt)
                    d->stockend = std::move(strom);
                break;
            }
            if (i == 0)
                d->stempeln(&zeitpunkte::ersterPuffer);
            int spitze = 0;
            for (size_t j = alt; j < samples.size(); ++j)
                spitze = std::max(spitze, std::abs(int(samples[j])));
            d->pegel.store(spitze, std::memory_order_relaxed);
            ++i;
        }
        d->pegel.store(0, std::memory_order_relaxed);
        d->stempeln(&zeitpunkte::aufnahmeEnde);
        std::lock_guard sperre(d->m);
        d->zeit.puffer = i;
    } // stream stopped and closed, library shut down, unless it stuck

    // Released before the first read: one silent buffer still makes a playable sound and a valid
    // MP3, and nothing was heard that could be judged silent.
    if (samples.empty())
        samples.assign(pufferFrames, 0);
    else
        d->stumm = spitzenwert(samples) <= stummGrenze;

    auto ton = std::make_shared<const klang>(normalisiert(std::move(samples)));
    {
        std::lock_guard sperre(d->m);
        d->ton = ton;
        d->zeit.normalisiert = zeitpunkte::uhr::now();
    }
    if (d->melden)
        d->melden(shared_from_this(), stufe::normalisiert);

    const basis::ergebnis<QByteArray> mp3 = alsMp3(*ton, d->e.konverter, d->e.konverterFrist, d->abbruch.get());
    if (!mp3) {
        d->scheitern(QStringLiteral("Die Aufnahme bleibt ohne MP3: ") + mp3.satz());
        return;
    }
    std::lock_guard sperre(d->m);
    d->mp3 = *mp3;
}

void aufnahme::vorratSetzen(vorrat v)
{
    d->gespeichert = std::move(v);
    d->woher = herkunft::journal;
}

void aufnahme::zurueckholen()
{
    if (!d->gespeichert)
        return;
    const vorrat v = std::move(*d->gespeichert);
    d->gespeichert.reset();
    if (!v.mp3.isEmpty()) {
        // The page takes the MP3 as it is; the sound for w is decoded from it.
        {
            std::lock_guard sperre(d->m);
            d->mp3 = v.mp3;
        }
        basis::ergebnis<klang> k = ausMp3(v.mp3, d->e.konverter, d->e.konverterFrist, d->abbruch.get());
        if (!k) {
            d->scheitern(QStringLiteral("Eine wiederhergestellte Aufnahme lässt sich nicht abspielen: ") + k.satz());
            return;
        }
        auto ton = std::make_shared<const klang>(std::move(*k));
        std::lock_guard sperre(d->m);
        d->ton = std::move(ton);
        return;
    }
    if (v.pcm.size() >= qsizetype(sizeof(qint16))) {
        // Its encoding had failed: the page encodes the samples when it is saved.
        klang k;
        k.samples.resize(std::size_t(v.pcm.size()) / sizeof(qint16));
        std::memcpy(k.samples.data(), v.pcm.constData(), k.samples.size() * sizeof(qint16));
        auto ton = std::make_shared<const klang>(std::move(k));
        std::lock_guard sperre(d->m);
        d->ton = std::move(ton);
    }
}

void aufnahme::mp3Uebernehmen(const QByteArray &mp3)
{
    d->woher = herkunft::seite;
    d->gestartet = true;
    {
        std::lock_guard sperre(d->m);
        d->mp3 = mp3;
        d->zeit.gestartet = d->zeit.ende = zeitpunkte::uhr::now();
        d->fertig = true;
    }
    d->zuEnde.notify_all();
}

bool aufnahme::klangAnfordern()
{
    if (d->woher != herkunft::seite || d->unabspielbar || ton())
        return false;
    if (d->dekodierungLaeuft.exchange(true))
        return true;
    if (!d->starten(shared_from_this())) {
        d->dekodierungLaeuft = false;
        return false;
    }
    return true;
}

void aufnahme::klangDekodieren()
{
    basis::ergebnis<klang> k = ausMp3(mp3(), d->e.konverter, d->e.konverterFrist, d->abbruch.get());
    if (!k) {
        d->scheitern(QStringLiteral("Eine Aufnahme der Seite lässt sich nicht abspielen: ") + k.satz());
        d->unabspielbar = true;
    } else {
        auto ton = std::make_shared<const klang>(std::move(*k));
        std::lock_guard sperre(d->m);
        d->ton = std::move(ton);
        d->zeit.normalisiert = zeitpunkte::uhr::now();
    }
    d->dekodierungLaeuft = false;
    // Told either way: whoever waits for it to play stops waiting.
    if (d->melden)
        d->melden(shared_from_this(), stufe::normalisiert);
}

std::shared_ptr<const klang> aufnahme::ton() const
{
    std::lock_guard sperre(d->m);
    return d->ton;
}

QByteArray aufnahme::mp3() const
{
    std::lock_guard sperre(d->m);
    return d->mp3;
}

aufnahmestand aufnahme::stand() const
{
    std::lock_guard sperre(d->m);
    return {d->mp3, d->ton, d->fertig.load()};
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

QString aufnahme::stoerung() const
{
    std::lock_guard sperre(d->m);
    return d->stoerung;
}

bool aufnahme::stumm() const
{
    return d->stumm;
}

double aufnahme::pegel() const
{
    return d->pegel.load(std::memory_order_relaxed) / 32768.0;
}

bool aufnahme::anGrenze() const
{
    std::lock_guard sperre(d->m);
    return d->woher == herkunft::aufgenommen && d->zeit.puffer >= d->e.grenze;
}

aufnahme::herkunft aufnahme::art() const
{
    return d->woher;
}

aufnahme::zeitpunkte aufnahme::messung() const
{
    std::lock_guard sperre(d->m);
    return d->zeit;
}

} // namespace ton
