#include "seite/fotovorlauf.h"

#include "seite/base64.h"
#include "seite/fotodaten.h"

#include <QThread>

#include <algorithm>
#include <exception>

namespace seite {

namespace {

// Pieces of about this size go to the writer: large enough that handing one over costs nothing
// against writing it, small enough that the writer starts soon.
constexpr qsizetype stueckgroesse = 1 << 20;
// What the photo the writer is at may hold besides.
constexpr qsizetype aktuellGrenze = 4 * stueckgroesse;

} // namespace

fotovorlauf::fotovorlauf(const std::vector<seitenfoto> &f, int faeden, qsizetype v)
    : fotos(f), vorrat(v), pngRang(f.size()), vorbereitet(f.size())
{
    std::size_t png = 0;
    for (std::size_t k = 0; k < fotos.size(); ++k)
        if (fotos[k].alsPng)
            pngRang[k] = png++;
    pool.setMaxThreadCount(std::max(1, faeden));
    // In page order: a photo is started only once every photo before it has been.
    for (std::size_t k = 0; k < fotos.size(); ++k)
        pool.start([this, k] { vorbereiten(k); });
}

fotovorlauf::~fotovorlauf()
{
    pool.clear();
    {
        std::lock_guard sperre(m);
        beendet = true;
    }
    fuerFaeden.notify_all();
    pool.waitForDone();
}

int fotovorlauf::faedenFuerSpeichern()
{
    return std::clamp(QThread::idealThreadCount() - 1, 1, 3);
}

QByteArray fotovorlauf::leeresStueck()
{
    std::lock_guard sperre(m);
    if (frei.empty())
        return {};
    QByteArray s = std::move(frei.back());
    frei.pop_back();
    return s;
}

// Hands the piece over once there is room; false when the page is no longer being written.
bool fotovorlauf::abgeben(std::size_t nummer, QByteArray &stueck, bool zuletzt)
{
    std::unique_lock sperre(m);
    foto &f = vorbereitet[nummer];
    // The photo the writer is at always goes on, as far as the writer takes it: it waits for it.
    fuerFaeden.wait(sperre, [&] {
        return beendet || stueck.isEmpty() || gehalten < vorrat || (nummer == aktuell && f.gehalten < aktuellGrenze);
    });
    if (beendet)
        return false;
    if (!stueck.isEmpty()) {
        gehalten += stueck.size();
        f.gehalten += stueck.size();
        f.stuecke.push_back(std::move(stueck));
    }
    stueck = QByteArray();
    f.fertig = zuletzt;
    // Only the photo the writer waits for wakes it.
    if (nummer == aktuell)
        fuerSchreiber.notify_one();
    return true;
}

void fotovorlauf::vorbereiten(std::size_t nummer)
{
    const bool png = fotos[nummer].alsPng;
    {
        std::unique_lock sperre(m);
        // The earlier ones go first: the writer takes them first, so the turn always comes.
        fuerFaeden.wait(sperre, [&] { return beendet || !png || pngDran == pngRang[nummer]; });
        if (beendet)
            return;
    }
    QByteArray stueck;
    const auto anfangen = [&](qsizetype mindestens) {
        if (stueck.isEmpty()) {
            stueck = leeresStueck();
            stueck.reserve(std::max(stueckgroesse, mindestens));
        }
    };
    const auto text = [&](QByteArrayView t) {
        anfangen(t.size());
        stueck.append(t);
        return stueck.size() < stueckgroesse || abgeben(nummer, stueck, false);
    };
    // Encoded straight into the pieces: the text is made once and never copied before the writer.
    const auto bytes = [&](QByteArrayView b) {
        while (!b.isEmpty()) {
            anfangen(0);
            const qsizetype platz = (stueckgroesse - stueck.size()) / 4 * 3;
            const qsizetype n = std::min(b.size(), platz);
            if (n > 0) {
                const qsizetype alt = stueck.size();
                stueck.resize(alt + qsizetype(base64::laenge(std::size_t(n))));
                base64::kodieren(b.data(), std::size_t(n), stueck.data() + alt);
                b = b.sliced(n);
            }
            if (stueck.size() + 4 > stueckgroesse && !abgeben(nummer, stueck, false))
                return false;
        }
        return true;
    };
    basis::ergebnis<void> e;
    // Nothing thrown may end the program on a thread of the pool: it fails the save instead.
    try {
        e = fotodatenSchreiben(fotos[nummer], nummer, fotodatenziel{text, bytes});
    } catch (const std::exception &fehler) {
        stueck = QByteArray();
        e = basis::fehlschlagen(QStringLiteral("Beim Lesen von Foto %1 (%2) trat ein unerwarteter Fehler auf (%3).")
                             .arg(nummer + 1).arg(fotos[nummer].name, QString::fromLocal8Bit(fehler.what())));
    }
    {
        std::lock_guard sperre(m);
        vorbereitet[nummer].befund = std::move(e);
        if (png)
            ++pngDran;
    }
    if (png)
        fuerFaeden.notify_all();
    abgeben(nummer, stueck, true);
}

basis::ergebnis<void> fotovorlauf::schreiben(std::size_t nummer, const std::function<bool(QByteArrayView)> &schreiben)
{
    {
        std::lock_guard sperre(m);
        aktuell = nummer;
    }
    fuerFaeden.notify_all();
    foto &f = vorbereitet[nummer];
    QByteArray stueck;
    for (;;) {
        {
            std::unique_lock sperre(m);
            if (!stueck.isNull()) {
                stueck.resize(0); // keeps its capacity
                frei.push_back(std::move(stueck));
                stueck = QByteArray();
            }
            fuerSchreiber.wait(sperre, [&] { return f.fertig || !f.stuecke.empty(); });
            if (f.stuecke.empty())
                return std::move(f.befund);
            stueck = std::move(f.stuecke.front());
            f.stuecke.pop_front();
            gehalten -= stueck.size();
            f.gehalten -= stueck.size();
            fuerFaeden.notify_all();
        }
        // A refused write ends the photo as a success: the writer's device tells of it.
        if (!schreiben(stueck))
            return {};
    }
}

} // namespace seite
