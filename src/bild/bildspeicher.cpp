#include "bild/bildspeicher.h"

#include "basis/meldung.h"
#include "basis/plattform.h"
#include "bild/bildbibliothek.h"
#include "bild/fotodatei.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>

namespace {

// A photo up to this many device rows is resampled whole; a taller one in bands of whole rasters
// around the view, so that a long screenshot costs no more memory than a few screens.
constexpr int bandSchwelle = 4096;
constexpr int raster = 1024;
// Previews hold about 48 thousand pixels each: 200 of them fit in 40 MB.
constexpr double vorschauPixel = 256.0 * 192.0;

void niedrigerePrioritaet()
{
    // Resampling must never take the processor from the window: the workers run at a lower priority.
    static thread_local const bool gesenkt = plattform::fadenprioritaetSenken();
    Q_UNUSED(gesenkt);
}

qint64 bytes(const QImage &bild)
{
    return bild.isNull() ? 0 : bild.sizeInBytes();
}

} // namespace

bildspeicher::bildspeicher(std::vector<bildquelle> q, qint64 budget, QObject *parent)
    : QObject(parent), quellen(std::move(q)), z(quellen.size()), budget(budget)
{
    // Decoding is single-threaded per picture; one picture per core is the fastest split.
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    // The keyboard repeats every 30 to 40 ms: a pause of 80 ms is a stop.
    stillstand.setSingleShot(true);
    stillstand.setInterval(80);
    connect(&stillstand, &QTimer::timeout, this, &bildspeicher::angehalten);
}

bildspeicher::~bildspeicher()
{
    warteschlange.clear();
    for (zustand &s : z)
        if (s.laeuft)
            s.laeuft->store(true);
    pool.waitForDone();
}

QSize bildspeicher::geraetegroesse(int breite, int hoehe, qreal dpr)
{
    return QSize(qRound(breite * dpr), qRound(hoehe * dpr));
}

QSize bildspeicher::vorschaugroesse(QSize pixel)
{
    const double flaeche = double(pixel.width()) * pixel.height();
    if (flaeche <= vorschauPixel)
        return pixel;
    const double f = std::sqrt(vorschauPixel / flaeche);
    return QSize(std::max(1, int(pixel.width() * f)), std::max(1, int(pixel.height() * f)));
}

long long bildspeicher::abstand(int k) const
{
    const long long t = oben[std::size_t(k)];
    const long long b = t + ansicht.hoehen[std::size_t(k)];
    if (t >= ansicht.fensterhoehe)
        return t - ansicht.fensterhoehe + 1;
    if (b <= 0 && !(b == t && t == 0))
        return -b + 1;
    return 0;
}

bildspeicher::band bildspeicher::gewuenscht(int k, long long rand) const
{
    const int h = ansicht.hoehen[std::size_t(k)];
    const QSize g = geraetegroesse(ansicht.breite, h, ansicht.dpr);
    if (g.isEmpty())
        return {};
    if (g.height() <= bandSchwelle)
        return {g, 0, g.height()};
    const long long t = oben[std::size_t(k)];
    const long long lv = std::clamp<long long>(-rand - t, 0, h);
    const long long lb = std::clamp<long long>(ansicht.fensterhoehe + rand - t, 0, h);
    if (lv >= lb)
        return {g, 0, 0};
    const int dv = int(std::floor(double(lv) * ansicht.dpr / raster)) * raster;
    const int db = std::min<long long>(g.height(), (long long)std::ceil(double(lb) * ansicht.dpr / raster) * raster);
    return {g, dv, db};
}

bool bildspeicher::deckt(int k, const band &b) const
{
    const darstellung &d = z[std::size_t(k)].d;
    return !d.scharf.isNull() && d.scharfGroesse == b.groesse && d.scharfVon <= b.von
           && d.scharfVon + d.scharf.height() >= b.bis;
}

bool bildspeicher::scharf(int k) const
{
    if (oben.empty())
        return false;
    const band b = gewuenscht(k, 0);
    return b.groesse.isEmpty() || deckt(k, b);
}

bool bildspeicher::sichtbareScharf() const
{
    for (int k = 0; k < anzahl(); ++k)
        if (!oben.empty() && abstand(k) == 0 && !z[std::size_t(k)].aufgegeben && !scharf(k))
            return false;
    return !oben.empty();
}

bool bildspeicher::ruhig() const
{
    return warteschlange.empty() && laufend == 0 && !stillstand.isActive();
}

qint64 bildspeicher::scharfBytes() const
{
    return std::accumulate(z.begin(), z.end(), qint64(0), [](qint64 s, const zustand &e) { return s + bytes(e.d.scharf); });
}

void bildspeicher::anzeigen(const bildansicht &a)
{
    angezeigt = true;
    if (a.shift != ansicht.shift)
        stillstand.start();
    ansichtSetzen(a);
    planen();
    starten();
}

void bildspeicher::angehalten()
{
    // Scrolling has stopped: the photos in view get their sharp copies now, and must not wait
    // behind previews for photos that may never be reached. Those jobs are stopped and come again
    // after the photos in view.
    planen();
    bool wartet = false;
    for (const auftrag &j : warteschlange)
        wartet = wartet || (!j.groesse.isEmpty() && abstand(j.k) == 0);
    if (wartet && laufend >= pool.maxThreadCount())
        for (int k = 0; k < anzahl(); ++k)
            if (z[std::size_t(k)].laeuft && abstand(k) != 0)
                z[std::size_t(k)].laeuft->store(true);
    starten();
}

void bildspeicher::ansichtSetzen(const bildansicht &a)
{
    if (a.shift != ansicht.shift)
        richtung = a.shift < ansicht.shift ? 1 : -1;
    ansicht = a;
    ansicht.hoehen.resize(quellen.size());
    oben.resize(quellen.size());
    long long t = ansicht.shift;
    for (std::size_t k = 0; k < quellen.size(); ++k) {
        oben[k] = t;
        t += ansicht.hoehen[k] + 1;
    }
}

void bildspeicher::planen()
{
    warteschlange.clear();
    const long long rand = std::max(ansicht.fensterhoehe, 1);
    std::vector<int> reihe(quellen.size());
    std::iota(reihe.begin(), reihe.end(), 0);
    // How soon a photo is needed: the photos ahead in the direction of scrolling come before
    // those left behind, which were in view a moment ago and have their preview.
    std::vector<long long> weit(quellen.size()), rang(quellen.size());
    for (int k : reihe) {
        weit[std::size_t(k)] = abstand(k);
        const bool dahinter = richtung > 0 ? oben[std::size_t(k)] < 0 : oben[std::size_t(k)] >= ansicht.fensterhoehe;
        rang[std::size_t(k)] = dahinter ? 3 * weit[std::size_t(k)] : weit[std::size_t(k)];
    }
    std::stable_sort(reihe.begin(), reihe.end(), [&](int a, int b) { return rang[std::size_t(a)] < rang[std::size_t(b)]; });
    const bool eilig = stillstand.isActive();

    std::deque<auftrag> sichtbar, naheVorschau, amRand, rest;
    std::vector<bool> behalten(quellen.size(), false);
    qint64 belegt = 0;
    for (int k : reihe) {
        zustand &s = z[std::size_t(k)];
        const long long a = weit[std::size_t(k)];
        const band ziel = a <= rand ? gewuenscht(k, rand) : band{};
        const qint64 groesse = qint64(ziel.groesse.width()) * std::max(0, ziel.bis - ziel.von) * 4;
        // The photos in view always; the margin as far as the budget reaches.
        if (ziel.bis > ziel.von && (a == 0 || belegt + groesse <= budget)) {
            behalten[std::size_t(k)] = true;
            belegt += groesse;
        }
        if (s.aufgegeben)
            continue;
        if (s.laeuft) {
            // A job is stopped only when nothing it makes is wanted any more: a sharp copy for a
            // view that is gone, and no preview that is still missing.
            const bool vorschauFehlt = s.laeuftVorschau && s.d.vorschau.isNull();
            const bool scharfGewollt = !s.laeuftGroesse.isEmpty() && behalten[std::size_t(k)] && s.laeuftGroesse == ziel.groesse;
            if (!vorschauFehlt && !scharfGewollt)
                s.laeuft->store(true);
            continue;
        }
        auftrag j;
        j.k = k;
        j.quelle = quellen[std::size_t(k)];
        j.pruefen = !s.pruefsumme && !j.quelle.bytes && j.quelle.blatt < 0;
        j.summe = s.pruefsumme;
        if (s.d.vorschau.isNull())
            j.vorschau = vorschaugroesse(j.quelle.pixel);
        // Near the edge of a band the next one is asked for before it is reached. While the view
        // moves on at the keyboard's pace, the processor goes to previews ahead instead: a photo
        // passing through the window is gone before its sharp copy would arrive. A photo out of
        // view gets its quick preview before its sharp copy, so that it never enters the view
        // with nothing to show.
        const bool vorschauZuerst = a != 0 && !j.vorschau.isEmpty();
        if (!eilig && !vorschauZuerst && behalten[std::size_t(k)] && !deckt(k, gewuenscht(k, rand / 2))) {
            j.groesse = ziel.groesse;
            j.von = ziel.von;
            j.bis = ziel.bis;
            (a == 0 ? sichtbar : amRand).push_back(std::move(j));
        } else if (!j.vorschau.isEmpty() || j.pruefen) {
            (!j.vorschau.isEmpty() && rang[std::size_t(k)] <= 6 * rand ? naheVorschau : rest).push_back(std::move(j));
        }
    }
    for (auto *teil : {&sichtbar, &naheVorschau, &amRand, &rest})
        std::move(teil->begin(), teil->end(), std::back_inserter(warteschlange));

    // Copies beyond the margin stay while they fit, nearest first: scrolling back costs nothing.
    qint64 gehalten = 0;
    std::vector<int> uebrige;
    for (int k : reihe) {
        darstellung &d = z[std::size_t(k)].d;
        if (d.scharf.isNull())
            continue;
        const bool aktuell = d.scharfGroesse == geraetegroesse(ansicht.breite, ansicht.hoehen[std::size_t(k)], ansicht.dpr);
        if (behalten[std::size_t(k)])
            gehalten += bytes(d.scharf);
        else if (aktuell && weit[std::size_t(k)] <= 3 * rand)
            uebrige.push_back(k);
        else
            d.scharf = QImage();
    }
    for (int k : uebrige) {
        darstellung &d = z[std::size_t(k)].d;
        if (gehalten + bytes(d.scharf) <= budget)
            gehalten += bytes(d.scharf);
        else
            d.scharf = QImage();
    }
}

void bildspeicher::starten()
{
    while (laufend < pool.maxThreadCount() && !warteschlange.empty()) {
        auftrag a = std::move(warteschlange.front());
        warteschlange.pop_front();
        a.abbruch = std::make_shared<std::atomic<bool>>(false);
        vormerken(a);
        auto *beobachter = new QFutureWatcher<fertig>(this);
        connect(beobachter, &QFutureWatcher<fertig>::finished, this, [this, beobachter] {
            beobachter->deleteLater();
            --laufend;
            ablegen(beobachter->result());
        });
        beobachter->setFuture(QtConcurrent::run(&pool, &bildspeicher::ausfuehren, std::move(a)));
    }
}

void bildspeicher::vormerken(const auftrag &a)
{
    zustand &s = z[std::size_t(a.k)];
    s.laeuft = a.abbruch;
    s.laeuftGroesse = a.groesse;
    s.laeuftVon = a.von;
    s.laeuftBis = a.bis;
    s.laeuftVorschau = !a.vorschau.isEmpty();
    ++laufend;
}

void bildspeicher::sofort(const bildansicht &a, double hoechstensMegapixel)
{
    ansichtSetzen(a);
    QList<auftrag> jetzt;
    const long long rand = std::max(ansicht.fensterhoehe, 1);
    for (int k = 0; k < anzahl(); ++k) {
        const zustand &s = z[std::size_t(k)];
        const band b = gewuenscht(k, rand);
        if (abstand(k) != 0 || s.laeuft || s.aufgegeben || b.bis <= b.von || deckt(k, b)
            || bildbibliothek::dekodierMegapixel(quellen[std::size_t(k)].lader, quellen[std::size_t(k)].pixel, b.groesse) > hoechstensMegapixel)
            continue;
        auftrag j;
        j.k = k;
        j.quelle = quellen[std::size_t(k)];
        j.groesse = b.groesse;
        j.von = b.von;
        j.bis = b.bis;
        j.vorschau = vorschaugroesse(j.quelle.pixel);
        j.pruefen = !s.pruefsumme && !j.quelle.bytes && j.quelle.blatt < 0;
        j.summe = s.pruefsumme;
        j.abbruch = std::make_shared<std::atomic<bool>>(false);
        jetzt.push_back(std::move(j));
    }
    // The photos just out of view get their previews beside those copies, on the other cores:
    // a key held from the very start brings them in at once.
    const qsizetype scharfe = jetzt.size();
    for (int k = 0; k < anzahl() && jetzt.size() < scharfe + pool.maxThreadCount(); ++k) {
        const zustand &s = z[std::size_t(k)];
        const long long weit = abstand(k);
        if (weit == 0 || weit > rand / 2 || s.laeuft || s.aufgegeben || !s.d.vorschau.isNull())
            continue;
        auftrag j;
        j.k = k;
        j.quelle = quellen[std::size_t(k)];
        j.vorschau = vorschaugroesse(j.quelle.pixel);
        if (j.vorschau.isEmpty()
            || bildbibliothek::dekodierMegapixel(j.quelle.lader, j.quelle.pixel, j.vorschau) > hoechstensMegapixel)
            continue;
        j.pruefen = !s.pruefsumme && !j.quelle.bytes && j.quelle.blatt < 0;
        j.summe = s.pruefsumme;
        j.abbruch = std::make_shared<std::atomic<bool>>(false);
        jetzt.push_back(std::move(j));
    }
    if (jetzt.isEmpty()) {
        planen();
        vorbereitet = true;
        Q_EMIT bereit();
        return;
    }
    for (const auftrag &j : jetzt)
        vormerken(j);
    QtConcurrent::mapped(&pool, jetzt, &bildspeicher::ausfuehren).then(this, [this, n = int(jetzt.size())](QFuture<fertig> f) {
        laufend -= n;
        std::vector<int> neu;
        for (fertig r : f.results()) {
            const int k = r.k;
            if (uebernehmen(std::move(r)))
                neu.push_back(k);
        }
        // The rest begins with the next anzeigen, once the window has shown its first frame; a
        // frame painted while these were in flight found the pool full and started nothing.
        planen();
        if (angezeigt)
            starten();
        vorbereitet = true;
        for (int k : neu)
            Q_EMIT angekommen(k);
        Q_EMIT bereit();
    });
}

QString bildquelle::name() const
{
    return blatt < 0 ? datei : QStringLiteral("%1 (Seite %2)").arg(datei).arg(blatt + 1);
}

bildspeicher::fertig bildspeicher::ausfuehren(const auftrag &a)
{
    niedrigerePrioritaet();
    fertig r;
    r.k = a.k;
    r.groesse = a.groesse;
    r.von = a.von;
    const QString &datei = a.quelle.datei;
    const bool imSpeicher = bool(a.quelle.bytes);
    // A page's photo is decoded from its stored bytes, read for this job alone; a file's photo from its file.
    QByteArray gespeichert;
    if (imSpeicher) {
        ergebnis<QByteArray> bytes = a.quelle.bytes.lesen();
        if (!bytes) {
            r.fehler = bytes.satz();
            return r;
        }
        gespeichert = std::move(*bytes);
    }
    auto skalieren = [&](QSize g, int von, int bis) {
        return imSpeicher ? bildbibliothek::skalieren(gespeichert, g.width(), g.height(), von, bis, a.abbruch.get())
                          : bildbibliothek::skalieren(datei, g.width(), g.height(), von, bis, a.abbruch.get(), a.quelle.blatt);
    };
    try {
        // The checksum is taken once; later the file's state is enough, and only when it changed
        // do its bytes decide whether it is still the photo that was opened. Bytes in memory
        // cannot change.
        if (!imSpeicher && (a.pruefen || fotodatei::standLesen(datei) != a.quelle.stand)) {
            const ergebnis<quint64> l = fotodatei::lesen(datei, a.quelle.stand, a.summe, {}, a.abbruch.get());
            if (!l) {
                r.fehler = l.satz();
                r.veraendert = l.art() == fehlschlag::art::veraendert;
                r.abgebrochen = a.abbruch->load();
                return r;
            }
            if (a.pruefen)
                r.pruefsumme = *l;
        }
        if (!a.groesse.isEmpty()) {
            ergebnis<bildbibliothek::skaliert> e = skalieren(a.groesse, a.von, a.bis);
            if (!e) {
                r.abgebrochen = a.abbruch->load();
                r.fehler = e.satz();
                return r;
            }
            r.scharf = std::move(e->bild);
            r.unvollstaendig = e->unvollstaendig;
            if (!a.vorschau.isEmpty() && a.von == 0 && a.bis == a.groesse.height())
                r.vorschau = r.scharf.scaled(a.vorschau, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        if (r.vorschau.isNull() && !a.vorschau.isEmpty()) {
            ergebnis<bildbibliothek::skaliert> e = skalieren(a.vorschau, 0, -1);
            if (!e) {
                r.abgebrochen = a.abbruch->load();
                r.fehler = e.satz();
                return r;
            }
            r.vorschau = std::move(e->bild);
            r.unvollstaendig = r.unvollstaendig || e->unvollstaendig;
        }
    } catch (const std::exception &x) {
        fehlerMelden(QStringLiteral("%1: %2").arg(datei, QString::fromLocal8Bit(x.what())));
        r.fehler = QStringLiteral("Das Bild lässt sich nicht dekodieren.");
    } catch (...) {
        r.fehler = QStringLiteral("unbekannter Fehler beim Dekodieren");
    }
    return r;
}

void bildspeicher::ablegen(fertig r)
{
    const int k = r.k;
    const bool neu = uebernehmen(std::move(r));
    planen();
    starten();
    if (neu)
        Q_EMIT angekommen(k);
}

bool bildspeicher::uebernehmen(fertig r)
{
    zustand &s = z[std::size_t(r.k)];
    s.laeuft.reset();
    s.laeuftGroesse = QSize();
    const QString datei = quellen[std::size_t(r.k)].name();
    if (r.pruefsumme && !s.pruefsumme) {
        s.pruefsumme = r.pruefsumme;
        Q_EMIT gelesen(r.k, *r.pruefsumme);
    }
    const auto melden = [&](const QString &text) {
        fehlerMelden(text);
        Q_EMIT gescheitert(r.k, text);
    };
    if (r.veraendert) {
        s.aufgegeben = true;
        melden(datei + QStringLiteral(": ") + r.fehler + QStringLiteral(" Klangmal zeigt weiter, was es schon davon hatte."));
    } else if (!r.fehler.isEmpty() && !r.abgebrochen) {
        s.aufgegeben = true;
        melden(datei + QStringLiteral(": ") + r.fehler);
    }
    if (r.unvollstaendig && !s.gewarnt) {
        s.gewarnt = true;
        melden(datei + QStringLiteral(": Das Bild ist unvollständig; gezeigt wird, was sich lesen lässt."));
    }
    bool neu = false;
    if (!r.vorschau.isNull()) {
        s.d.vorschau = std::move(r.vorschau);
        neu = true;
    }
    const QSize jetzt = geraetegroesse(ansicht.breite, ansicht.hoehen[std::size_t(r.k)], ansicht.dpr);
    if (!r.scharf.isNull() && r.groesse == jetzt) {
        r.scharf.setDevicePixelRatio(ansicht.dpr);
        s.d.scharf = std::move(r.scharf);
        s.d.scharfVon = r.von;
        s.d.scharfGroesse = r.groesse;
        neu = true;
    }
    return neu;
}
