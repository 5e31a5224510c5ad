/*
 * Turns photos into images at the size the window shows, on a thread pool, and keeps the results
 * per photo. A new view goes through ansichtSetzen, which lays out the tops, then planen, which
 * hands a snapshot of the states to the pure planner and rebuilds warteschlange, then starten,
 * which fills the free threads. A worker runs ausfuehren on a copied job and touches no member;
 * its result comes back on the object's own thread, where uebernehmen stores it and the next round
 * is planned. So the states in z and the counter laufend need no lock. A job is stopped through a
 * shared flag, which it reports back as abgebrochen.
 */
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

namespace bild {

namespace {

// The thread_local initialiser runs once per thread, so the first job on a pool thread lowers its
// priority and later jobs there cost nothing more.
void niedrigerePrioritaet()
{
    // Resampling must never take the processor from the window: the workers run at a lower priority.
    static thread_local const bool gesenkt = basis::plattform::fadenprioritaetSenken();
    Q_UNUSED(gesenkt);
}

qint64 bytes(const QImage &bild)
{
    return bild.isNull() ? 0 : bild.sizeInBytes();
}

} // namespace

// z takes its size from the member quellen, since q is already moved from by then; this needs
// quellen declared before z in the class.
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

void bildspeicher::hinzufuegen(std::vector<bildquelle> neu)
{
    // A job in flight knows its photo by number: the numbers before stay as they are.
    for (bildquelle &q : neu)
        quellen.push_back(std::move(q));
    // Only the states grow here; oben and the heights follow in ansichtSetzen with the next view.
    z.resize(quellen.size());
}

bildspeicher::~bildspeicher()
{
    // What has not started is dropped, what runs is told to stop, and only then is there a wait.
    // Setting the flags first keeps the wait short, as a running job would otherwise finish its
    // whole decode.
    warteschlange.clear();
    for (zustand &s : z)
        if (s.laeuft)
            s.laeuft->store(true);
    pool.waitForDone();
}

QSize bildspeicher::geraetegroesse(int breite, int hoehe, qreal dpr)
{
    return bild::geraetegroesse(breite, hoehe, dpr);
}

QSize bildspeicher::vorschaugroesse(QSize pixel)
{
    return bild::vorschaugroesse(pixel);
}

// True only for a photo with a file of its own whose checksum has not come in yet; bytes in memory
// and document pages count as mitBytes in planstand.
bool bildspeicher::brauchtPruefsumme(int k) const
{
    const planfoto p = planstand(k);
    return !p.summeBekannt && !p.mitBytes;
}

planfoto bildspeicher::planstand(int k) const
{
    const zustand &s = z[std::size_t(k)];
    const bildquelle &q = quellen[std::size_t(k)];
    // The height alone says whether a sharp copy exists: planen discards one by clearing the image
    // and leaves scharfVon and scharfGroesse at their old values.
    return {.pixel = q.pixel,
            .mitBytes = bool(q.bytes) || q.blatt >= 0, // no file of its own to read for a checksum
            .summeBekannt = bool(s.pruefsumme),
            .aufgegeben = s.aufgegeben,
            .vorschauDa = !s.d.vorschau.isNull(),
            .scharfGroesse = s.d.scharfGroesse,
            .scharfVon = s.d.scharfVon,
            .scharfHoehe = s.d.scharf.isNull() ? 0 : s.d.scharf.height(),
            .scharfBytes = bytes(s.d.scharf),
            .laeuft = bool(s.laeuft),
            .laeuftGroesse = s.laeuftGroesse,
            .laeuftVorschau = s.laeuftVorschau};
}

long long bildspeicher::abstand(int k) const
{
    return lage().abstand(k);
}

bildband bildspeicher::gewuenscht(int k, long long rand) const
{
    return lage().gewuenscht(k, rand);
}

bool bildspeicher::deckt(int k, const bildband &b) const
{
    return planstand(k).deckt(b);
}

bool bildspeicher::scharf(int k) const
{
    if (oben.empty())
        return false;
    // A margin of 0 asks just for the rows in view, so a copy may count as sharp here while the
    // planner still wants a larger band.
    const bildband b = gewuenscht(k, 0);
    // An empty size means there is nothing to draw, which counts as sharp.
    return b.groesse.isEmpty() || deckt(k, b);
}

bool bildspeicher::sichtbareScharf() const
{
    // Photos given up are passed over, as no sharp copy will come for them and the answer would
    // stay false for good.
    for (int k = 0; k < anzahl(); ++k)
        if (!oben.empty() && abstand(k) == 0 && !z[std::size_t(k)].aufgegeben && !scharf(k))
            return false;
    return !oben.empty();
}

bool bildspeicher::ruhig() const
{
    // The running timer counts as work, because angehalten will plan again when it fires.
    return warteschlange.empty() && laufend == 0 && !stillstand.isActive();
}

qint64 bildspeicher::scharfBytes() const
{
    return std::accumulate(z.begin(), z.end(), qint64(0), [](qint64 s, const zustand &e) { return s + bytes(e.d.scharf); });
}

void bildspeicher::anzeigen(const bildansicht &a)
{
    angezeigt = true;
    // Both steps come before the ones below: ansichtSetzen overwrites the old shift compared here,
    // and planen reads the running timer as its sign of haste. Each further scroll step restarts
    // the 80 ms, so steps at 0, 35 and 70 ms let it fire at about 150 ms.
    if (a.shift != ansicht.shift)
        stillstand.start();
    ansichtSetzen(a);
    planen();
    starten();
}

// A single-shot timer is no longer active when its slot runs, so planen plans without haste here.
void bildspeicher::angehalten()
{
    // Scrolling has stopped: the photos in view get their sharp copies now, and must not wait
    // behind previews for photos that may never be reached. Those jobs are stopped and come again
    // after the photos in view.
    planen();
    bool wartet = false;
    for (const auftrag &j : warteschlange)
        wartet = wartet || (!j.groesse.isEmpty() && abstand(j.k) == 0);
    // Jobs are stopped only when a sharp copy for a photo in view waits and no thread is free;
    // otherwise starten can serve it at once. A stopped job frees its thread when it comes home,
    // and ablegen then plans and starts anew.
    if (wartet && laufend >= pool.maxThreadCount())
        for (int k = 0; k < anzahl(); ++k)
            if (z[std::size_t(k)].laeuft && abstand(k) != 0)
                z[std::size_t(k)].laeuft->store(true);
    starten();
}

void bildspeicher::ansichtSetzen(const bildansicht &a)
{
    // The shift falls as the view moves down: from −100 to −160 gives 1. An unchanged shift, as
    // after a resize, keeps the last direction.
    if (a.shift != ansicht.shift)
        richtung = a.shift < ansicht.shift ? 1 : -1;
    ansicht = a;
    // One height per photo, whatever the caller passed: missing ones become 0, so the loop below
    // can index without a check.
    ansicht.hoehen.resize(quellen.size());
    oben.resize(quellen.size());
    long long t = ansicht.shift;
    for (std::size_t k = 0; k < quellen.size(); ++k) {
        oben[k] = t;
        // One logical row separates neighbours. With a shift of −100 and heights of 300 and 200,
        // the tops are −100 and 201, and a third photo would start at 402.
        t += ansicht.hoehen[k] + 1;
    }
}

// Decides what to do but starts nothing; the caller follows with starten, or leaves it out as
// sofort does to keep the first frame undisturbed.
void bildspeicher::planen()
{
    std::vector<planfoto> fotos;
    fotos.reserve(z.size());
    for (int k = 0; k < anzahl(); ++k)
        fotos.push_back(planstand(k));
    const bildplan plan = bild::planen(lage(), fotos, budget, stillstand.isActive());
    // The queue is rebuilt from nothing each time, so a job for an old view cannot linger in it.
    // Jobs in flight go on unless the plan lists them in anhalten.
    warteschlange.clear();
    for (const planauftrag &p : plan.auftraege) {
        auftrag j;
        j.k = p.k;
        // The source is copied, so the job stays valid when hinzufuegen makes the vector move its
        // elements.
        j.quelle = quellen[std::size_t(p.k)];
        j.groesse = p.groesse;
        j.von = p.von;
        j.bis = p.bis;
        j.vorschau = p.vorschau;
        j.pruefen = p.pruefen;
        j.summe = z[std::size_t(p.k)].pruefsumme;
        warteschlange.push_back(std::move(j));
    }
    for (int k : plan.anhalten)
        z[std::size_t(k)].laeuft->store(true);
    // Only the sharp copy goes; the preview stays to be drawn in its place.
    for (int k : plan.verwerfen)
        z[std::size_t(k)].d.scharf = QImage();
}

void bildspeicher::starten()
{
    // After sofort, laufend can lie above the thread count; then nothing starts until enough jobs
    // are home.
    while (laufend < pool.maxThreadCount() && !warteschlange.empty()) {
        auftrag a = std::move(warteschlange.front());
        warteschlange.pop_front();
        a.abbruch = std::make_shared<std::atomic<bool>>(false);
        // The job is noted before it is moved into the pool below, since a is empty of content
        // afterwards.
        vormerken(a);
        auto *beobachter = new QFutureWatcher<fertig>(this);
        connect(beobachter, &QFutureWatcher<fertig>::finished, this, [this, beobachter] {
            beobachter->deleteLater();
            // The count drops before ablegen, which calls starten itself and would otherwise find
            // the thread still taken.
            --laufend;
            ablegen(beobachter->result());
        });
        beobachter->setFuture(QtConcurrent::run(&pool, &bildspeicher::ausfuehren, std::move(a)));
    }
}

void bildspeicher::vormerken(const auftrag &a)
{
    zustand &s = z[std::size_t(a.k)];
    // The state and the job share one flag: storing true through laeuft reaches the worker, and a
    // non-null laeuft marks the photo as busy.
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
    // The sharp copies reach one window height beyond the view, so the first scroll steps find
    // their rows ready.
    const long long rand = std::max(ansicht.fensterhoehe, 1);
    for (int k = 0; k < anzahl(); ++k) {
        const zustand &s = z[std::size_t(k)];
        const bildband b = gewuenscht(k, rand);
        // Left out are photos out of view, busy, given up, with no rows wanted, already covered,
        // or too costly to decode now. planen can still queue the costly ones for later.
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
        j.pruefen = brauchtPruefsumme(k);
        j.summe = s.pruefsumme;
        j.abbruch = std::make_shared<std::atomic<bool>>(false);
        jetzt.push_back(std::move(j));
    }
    // The photos just out of view get their previews beside those copies, on the other cores:
    // a key held from the very start brings them in at once.
    const qsizetype scharfe = jetzt.size();
    // The previews come on top of the sharp jobs, at most one per thread: 3 sharp jobs and 8
    // threads give up to 11 jobs, of which the pool runs 8 at a time.
    for (int k = 0; k < anzahl() && jetzt.size() < scharfe + pool.maxThreadCount(); ++k) {
        const zustand &s = z[std::size_t(k)];
        const long long weit = abstand(k);
        // Near means at most half a window away: with a height of 900, from 1 to 450 rows. Photos
        // at distance 0 belong to the loop above, so no photo gets two jobs.
        if (weit == 0 || weit > rand / 2 || s.laeuft || s.aufgegeben || !s.d.vorschau.isNull())
            continue;
        auftrag j;
        j.k = k;
        j.quelle = quellen[std::size_t(k)];
        j.vorschau = vorschaugroesse(j.quelle.pixel);
        if (j.vorschau.isEmpty()
            || bildbibliothek::dekodierMegapixel(j.quelle.lader, j.quelle.pixel, j.vorschau) > hoechstensMegapixel)
            continue;
        j.pruefen = brauchtPruefsumme(k);
        j.summe = s.pruefsumme;
        j.abbruch = std::make_shared<std::atomic<bool>>(false);
        jetzt.push_back(std::move(j));
    }
    // With nothing to make, bereit is emitted before sofort returns, so a receiver must be
    // connected beforehand.
    if (jetzt.isEmpty()) {
        planen();
        vorbereitet = true;
        Q_EMIT bereit();
        return;
    }
    for (const auftrag &j : jetzt)
        vormerken(j);
    // The continuation runs once, on this object's thread, after the last job is done; that is why
    // the count falls by n in one step.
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
        // The signals come last, when states, queue and flag are settled, and bereit follows the
        // last angekommen.
        vorbereitet = true;
        for (int k : neu)
            Q_EMIT angekommen(k);
        Q_EMIT bereit();
    });
}

QString bildquelle::name() const
{
    // Pages count from 0 inside and from 1 in messages: blatt 2 reads "Seite 3".
    return blatt < 0 ? datei : QStringLiteral("%1 (Seite %2)").arg(datei).arg(blatt + 1);
}

// Runs on a pool thread in fixed order: bytes, file check, sharp copy, preview. An early return
// keeps what was finished, so a checksum already read survives a stop during decoding.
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
        basis::ergebnis<QByteArray> bytes = a.quelle.bytes.lesen();
        if (!bytes) {
            r.fehler = bytes.satz();
            return r;
        }
        gespeichert = std::move(*bytes);
    }
    auto skalieren = [&](QSize g, int von, int bis) {
        return imSpeicher ? bildbibliothek::skalieren(gespeichert, g.width(), g.height(), von, bis, a.abbruch.get())
                          : bildbibliothek::skalieren(datei, a.quelle.lader, g.width(), g.height(), von, bis, a.abbruch.get(), a.quelle.blatt);
    };
    try {
        // The checksum is taken once; later the file's state is enough, and only when it changed
        // do its bytes decide whether it is still the photo that was opened. Bytes in memory
        // cannot change.
        if (!imSpeicher && (a.pruefen || fotodatei::standLesen(datei) != a.quelle.stand)) {
            const basis::ergebnis<quint64> l = fotodatei::lesen(datei, a.quelle.stand, a.summe, {}, a.abbruch.get());
            if (!l) {
                r.fehler = l.satz();
                r.veraendert = l.art() == basis::fehlschlag::art::veraendert;
                r.abgebrochen = a.abbruch->load();
                return r;
            }
            if (a.pruefen)
                r.pruefsumme = *l;
        }
        if (!a.groesse.isEmpty()) {
            basis::ergebnis<bildbibliothek::skaliert> e = skalieren(a.groesse, a.von, a.bis);
            if (!e) {
                // The flag is read after the failure, so that uebernehmen can tell a stopped job
                // from a photo that cannot be decoded.
                r.abgebrochen = a.abbruch->load();
                r.fehler = e.satz();
                return r;
            }
            r.scharf = std::move(e->bild);
            r.unvollstaendig = e->unvollstaendig;
            // A sharp copy of the whole photo yields the preview by scaling and saves a second
            // decode. For a height of 800 this needs the rows 0 to 800; a band from 200 to 800
            // lacks the top, and the preview is decoded below.
            if (!a.vorschau.isEmpty() && a.von == 0 && a.bis == a.groesse.height())
                r.vorschau = r.scharf.scaled(a.vorschau, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        if (r.vorschau.isNull() && !a.vorschau.isEmpty()) {
            basis::ergebnis<bildbibliothek::skaliert> e = skalieren(a.vorschau, 0, -1);
            if (!e) {
                r.abgebrochen = a.abbruch->load();
                r.fehler = e.satz();
                // A sharp copy made before this point travels along in r and is still taken over.
                return r;
            }
            r.vorschau = std::move(e->bild);
            r.unvollstaendig = r.unvollstaendig || e->unvollstaendig;
        }
    } catch (const std::exception &x) {
        // The technical cause goes to the log, while the window gets a plain sentence. Caught
        // here, the exception does not come out again where the result is fetched.
        basis::fehlerMelden(QStringLiteral("%1: %2").arg(datei, QString::fromLocal8Bit(x.what())));
        r.fehler = QStringLiteral("Das Bild lässt sich nicht dekodieren.");
    } catch (...) {
        r.fehler = QStringLiteral("unbekannter Fehler beim Dekodieren");
    }
    return r;
}

void bildspeicher::ablegen(fertig r)
{
    // The number is kept because r is moved away in the next line.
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
    // Frees the photo for the planner, whatever the outcome; otherwise it would count as busy for
    // good.
    s.laeuft.reset();
    s.laeuftGroesse = QSize();
    const QString datei = quellen[std::size_t(r.k)].name();
    // Taken even from a job that failed or was stopped later on, and only the first time, so
    // gelesen comes at most once per photo.
    if (r.pruefsumme && !s.pruefsumme) {
        s.pruefsumme = r.pruefsumme;
        Q_EMIT gelesen(r.k, *r.pruefsumme);
    }
    const auto melden = [&](const QString &text) {
        basis::fehlerMelden(text);
        Q_EMIT gescheitert(r.k, text);
    };
    // A changed file ends the work on the photo even if the job was also told to stop; the images
    // made so far stay.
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
    // A preview's size depends on the photo alone, so it fits whatever the view has become
    // meanwhile.
    if (!r.vorschau.isNull()) {
        s.d.vorschau = std::move(r.vorschau);
        neu = true;
    }
    const QSize jetzt = geraetegroesse(ansicht.breite, ansicht.hoehen[std::size_t(r.k)], ansicht.dpr);
    // The view may have changed while the job ran. A copy made 800 pixels wide is dropped if the
    // photo now needs 1600. Rows are not compared: a band for an older scroll position is kept,
    // and the planner sees through deckt whether it suffices.
    if (!r.scharf.isNull() && r.groesse == jetzt) {
        r.scharf.setDevicePixelRatio(ansicht.dpr);
        s.d.scharf = std::move(r.scharf);
        s.d.scharfVon = r.von;
        s.d.scharfGroesse = r.groesse;
        neu = true;
    }
    return neu;
}

} // namespace bild
