#include "erhalt/wiederherstellung.h"

#include "bild/fotoladen.h"
#include "seite/seitenleser.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <map>

namespace erhalt {

namespace {

// The page the journal can come back from, if any: the last one written that is still as written.
const journalseite *letzteSeite(const journalinhalt &j, const std::map<const journalquelle *, QString> &stand)
{
    for (auto it = j.seiten.rbegin(); it != j.seiten.rend(); ++it)
        if (stand.at(&it->datei).isEmpty())
            return &*it;
    return nullptr;
}

// When journal `j` removed number `k`, among its removals.
std::size_t reiheVon(const journalinhalt &j, quint64 k)
{
    return std::size_t(std::find(j.entferntFolge.begin(), j.entferntFolge.end(), k) - j.entferntFolge.begin());
}

// A reopened source's points, numbered on from `erste` and on photos from `fotoBasis`; those the
// journal says were removed are noted as removed, and kept for an undo at their place.
// `alteNummer(i)` is point i's number in the journal.
template <class nummer>
void quellpunkteUebernehmen(sitzungsbeginn &b, const journalinhalt &j, const std::vector<journalpunkt> &punkte, quint64 erste,
                            int fotoBasis, nummer alteNummer)
{
    for (std::size_t i = 0; i < punkte.size(); ++i) {
        const quint64 neu = erste + i;
        journalpunkt p = punkte[i];
        p.kennung = neu;
        p.fotonummer += fotoBasis;
        if (j.entfernt.count(alteNummer(i))) {
            b.entfernt.push_back(neu);
            b.entfernteAufnahmen.push_back({std::move(p), int(b.quellpunkte.size()), true, reiheVon(j, alteNummer(i))});
            continue;
        }
        b.quellpunkte.push_back(std::move(p));
    }
}

// A recording removed before the crash, for an undo: its place is among this journal's recordings
// (from `anfang` in b.aufnahmen) by its number; the sources' points come before all of them.
void entferntUebernehmen(sitzungsbeginn &b, const journalinhalt &j, journalpunkt p, std::size_t anfang)
{
    const auto davor = std::count_if(b.aufnahmen.begin() + std::ptrdiff_t(anfang), b.aufnahmen.end(),
                                     [&](const journalpunkt &q) { return q.kennung < p.kennung; });
    const std::size_t reihe = reiheVon(j, p.kennung);
    b.entfernteAufnahmen.push_back({std::move(p), int(anfang) + int(davor), false, reihe});
}

// One journal's removals, from `anfang` on, in the order they were made: the last comes back first.
// By the time one comes back, those removed after it are back already: the ones of them that stood
// before it count for its place.
void entfernteOrdnen(sitzungsbeginn &b, std::size_t anfang)
{
    const auto von = b.entfernteAufnahmen.begin() + std::ptrdiff_t(anfang);
    std::stable_sort(von, b.entfernteAufnahmen.end(),
                     [](const entfernteaufnahme &x, const entfernteaufnahme &y) { return x.reihe < y.reihe; });
    // Where it stood: the sources' points first, by number, then the recordings by theirs.
    const auto vorher = [](const entfernteaufnahme &y, const entfernteaufnahme &x) {
        return std::pair{!y.quellpunkt, y.punkt.kennung} < std::pair{!x.quellpunkt, x.punkt.kennung};
    };
    for (auto x = von; x != b.entfernteAufnahmen.end(); ++x)
        for (auto y = x + 1; y != b.entfernteAufnahmen.end(); ++y)
            if (vorher(*y, *x))
                ++x->nummer;
}

} // namespace

journalumfang umfang(const std::vector<journalinhalt> &journale)
{
    journalumfang u;
    for (const journalinhalt &j : journale) {
        if (!j.seiten.empty()) {
            // What the last page holds, and the recordings since.
            const journalseite &s = j.seiten.back();
            const std::set<quint64> drin(s.kennungen.begin(), s.kennungen.end());
            u.bilder += std::max(0, s.datei.fotos);
            for (quint64 k : s.kennungen)
                u.kommentare += j.entfernt.count(k) ? 0 : 1;
            for (const journalpunkt &p : j.punkte)
                u.kommentare += drin.count(p.kennung) ? 0 : 1;
            continue;
        }
        for (const journalquelle &q : j.quellen) {
            u.bilder += std::max(0, q.fotos);
            u.kommentare += std::max(0, q.punkte);
        }
        u.kommentare += int(j.punkte.size()) - int(j.entfernteQuellpunkte.size());
    }
    return u;
}

QString wiederherstellungsfrage(journalumfang u)
{
    const QString kommentare = u.kommentare == 1 ? QStringLiteral("1 Kommentar") : QStringLiteral("%1 Kommentare").arg(u.kommentare);
    const QString bilder = u.bilder == 1 ? QStringLiteral("1 Bild") : QStringLiteral("%1 Bildern").arg(u.bilder);
    return QStringLiteral("Klangmal wurde nicht ordnungsgemäß beendet. %1 zu %2 wiederherstellen?").arg(kommentare, bilder);
}

basis::ergebnis<geoeffnetequelle> quelleOeffnen(const QString &pfad)
{
    geoeffnetequelle q;
    if (!seite::seiteErkennen(pfad)) {
        basis::ergebnis<bild::dateifotos> e = bild::fotosLaden(pfad);
        if (!e)
            return e.fehler();
        q.fotos = std::move(e->fotos);
        // A document's missing pages are missing each time it opens: its photos come back as
        // they were.
        if (!e->fehlend.isEmpty()) {
            q.schaden = QStringLiteral("„%1“: %2").arg(QFileInfo(pfad).fileName(), e->fehlend);
            q.schadenOhneNamen = e->fehlend;
        }
        return q;
    }
    // A damaged page gives what is still whole, besides its message.
    const basis::ergebnis<seite::geleseneseite> s = seite::seiteLesen(pfad);
    if (!s)
        return s.fehler();
    q.schaden = s->schaden;
    q.schadenOhneNamen = s->schadenOhneNamen;
    q.seite = true;
    q.pruefsumme = s->pruefsumme;
    for (const seite::gelesenesfoto &g : s->fotos)
        q.fotos.push_back(bild::fotoAusSpeicher(pfad, g.bytes, QString::fromLatin1(g.medientyp), g.pixel));
    for (const seite::gelesenerpunkt &g : s->punkte)
        q.punkte.push_back({g, 0, g.mp3});
    return q;
}

namespace {

// Why an opened source cannot come back as the journal knew it; empty when it can.
QString warumNicht(const journalquelle &q, const basis::ergebnis<geoeffnetequelle> &o)
{
    // A document's missing pages are missing each time: only a damaged page holds less than before.
    const QString fehler = !o ? o.satz() : (o->seite ? o->schaden : QString());
    if (!fehler.isEmpty())
        return fehler.endsWith(u'.') ? fehler.chopped(1) : fehler;
    if (o->fotos.size() != std::size_t(q.fotos) || o->punkte.size() != std::size_t(q.punkte))
        return QStringLiteral("enthält nicht mehr dieselben Bilder und Punkte");
    return {};
}

// One journal on its way back.
struct rueckweg
{
    const journalinhalt *j = nullptr;
    const journalseite *seite = nullptr; // come back from this page; null: from the sources
    std::vector<const journalquelle *> oeffnen;
};

// What a restore knows on its way through the pool: the journals, and what their files turned out
// to be. Each step's continuation has it alone.
struct rueckstand
{
    std::vector<journalinhalt> journale;
    std::function<basis::ergebnis<geoeffnetequelle>(const QString &)> oeffnen;
    std::vector<const journalquelle *> pruefen; // every source and page the journals name
    std::map<const journalquelle *, QString> stand; // why a file is no longer as the journal knew it
    std::vector<rueckweg> wege;
    std::vector<const journalquelle *> lesen; // the files the current step opens
    std::map<const journalquelle *, basis::ergebnis<geoeffnetequelle>> offen;
};

// Where each journal comes back from: its sources when they are all there and give everything the
// last page held, else that page, else what is left of the sources.
void wegeWaehlen(rueckstand &z)
{
    for (const journalinhalt &j : z.journale) {
        rueckweg r;
        r.j = &j;
        const bool alleQuellen = std::all_of(j.quellen.begin(), j.quellen.end(), [&](const journalquelle &q) { return z.stand[&q].isEmpty(); });
        const journalseite *seite = letzteSeite(j, z.stand);
        bool seiteBringtMehr = false;
        if (seite) {
            std::set<quint64> aufnahmen;
            for (const journalpunkt &p : j.punkte)
                aufnahmen.insert(p.kennung);
            const quint64 m = j.quellpunkte();
            for (quint64 k : seite->kennungen)
                seiteBringtMehr = seiteBringtMehr || (k >= m && !aufnahmen.count(k) && !j.entfernt.count(k));
        }
        if (seite && (!alleQuellen || seiteBringtMehr)) {
            r.seite = seite;
            r.oeffnen.push_back(&seite->datei);
        } else {
            for (const journalquelle &q : j.quellen)
                if (z.stand[&q].isEmpty())
                    r.oeffnen.push_back(&q);
        }
        z.lesen.insert(z.lesen.end(), r.oeffnen.begin(), r.oeffnen.end());
        z.wege.push_back(std::move(r));
    }
}

// A page that does not open as it was written after all: the sources that are left, then.
void nachtragWaehlen(rueckstand &z)
{
    z.lesen.clear();
    for (rueckweg &r : z.wege) {
        if (!r.seite || warumNicht(r.seite->datei, z.offen.at(&r.seite->datei)).isEmpty())
            continue;
        r.seite = nullptr;
        for (const journalquelle &q : r.j->quellen)
            if (z.stand[&q].isEmpty())
                z.lesen.push_back(&q);
    }
}

// Opens the files of the current step in parallel on Qt's pool.
QFuture<basis::ergebnis<geoeffnetequelle>> lesen(const std::shared_ptr<rueckstand> &z)
{
    return QtConcurrent::mapped(z->lesen, [z](const journalquelle *q) { return z->oeffnen(q->pfad); });
}

void merken(rueckstand &z, const QList<basis::ergebnis<geoeffnetequelle>> &geoeffnet)
{
    for (std::size_t i = 0; i < z.lesen.size(); ++i)
        z.offen.insert_or_assign(z.lesen[i], geoeffnet[qsizetype(i)]);
}

// Places what the journals hold on the files opened again.
wiederherstellung platzieren(rueckstand &z)
{
    wiederherstellung w;
    sitzungsbeginn &b = w.beginn;
    b.ungespeichert = true;

    QStringList fehlend;
    int aufbewahrt = 0;
    quint64 quellpunkte = 0; // the points of the sources placed so far
    for (rueckweg &r : z.wege) {
        const journalinhalt &j = *r.j;
        const std::size_t entfernteAnfang = b.entfernteAufnahmen.size();
        QByteArray rest;
        // Whichever way the journal comes back, its pages and sources as they were are in it.
        for (const journalquelle &q : j.quellen)
            if (z.stand[&q].isEmpty())
                w.enthalten.push_back(q);
        for (const journalseite &s : j.seiten)
            if (z.stand[&s.datei].isEmpty())
                w.enthalten.push_back(s.datei);
        if (r.seite) {
            // From the page: its photos are the session's, its points those of the page's numbers.
            const geoeffnetequelle &o = *z.offen.at(&r.seite->datei);
            const int fotoBasis = int(w.fotos.foto.size());
            for (const modell::foto &f : o.fotos) {
                w.fotos.argumente.push_back(r.seite->datei.pfad);
                w.fotos.foto.push_back(f);
            }
            const std::set<quint64> drin(r.seite->kennungen.begin(), r.seite->kennungen.end());
            quellpunkteUebernehmen(b, j, o.punkte, quellpunkte, fotoBasis, [&](std::size_t i) { return r.seite->kennungen[i]; });
            b.quellen.push_back(r.seite->datei);
            quellpunkte += o.punkte.size();
            const std::size_t anfang = b.aufnahmen.size();
            for (const journalpunkt &p : j.punkte) {
                if (drin.count(p.kennung))
                    continue;
                journalpunkt neu = p;
                neu.fotonummer += fotoBasis;
                b.aufnahmen.push_back(std::move(neu));
            }
            for (const journalpunkt &p : j.entfernteAufnahmen) {
                if (drin.count(p.kennung))
                    continue;
                journalpunkt neu = p;
                neu.fotonummer += fotoBasis;
                entferntUebernehmen(b, j, std::move(neu), anfang);
            }
            entfernteOrdnen(b, entfernteAnfang);
            w.reste.push_back({});
            continue;
        }

        // From the sources that are still as they were; the rest stays in a journal of its own.
        std::vector<int> fotoNeu; // photo number in the journal → in the restored session, or -1
        std::vector<journalquelle> restquellen;
        std::map<int, int> restfoto;       // photo number in the journal → in the rest
        std::map<quint64, quint64> restnummer; // a missing source's point numbers → in the rest
        quint64 alteNummer = 0;                // the first number of the source's points in the journal
        int restfotos = 0;
        quint64 restpunkte = 0;
        for (const journalquelle &q : j.quellen) {
            QString warum = z.stand[&q];
            if (warum.isEmpty())
                warum = warumNicht(q, z.offen.at(&q));
            if (!warum.isEmpty()) {
                fehlend << QStringLiteral("„%1“ %2").arg(QDir::toNativeSeparators(q.pfad), warum);
                for (int i = 0; i < q.fotos; ++i) {
                    restfoto[int(fotoNeu.size())] = restfotos++;
                    fotoNeu.push_back(-1);
                }
                for (int i = 0; i < q.punkte; ++i)
                    restnummer[alteNummer + quint64(i)] = restpunkte++;
                restquellen.push_back(q);
                alteNummer += quint64(std::max(0, q.punkte));
                continue;
            }
            const geoeffnetequelle &o = *z.offen.at(&q);
            const int fotoBasis = int(w.fotos.foto.size());
            for (std::size_t i = 0; i < o.fotos.size(); ++i) {
                fotoNeu.push_back(fotoBasis + int(i));
                w.fotos.argumente.push_back(q.pfad);
                w.fotos.foto.push_back(o.fotos[i]);
            }
            quellpunkteUebernehmen(b, j, o.punkte, quellpunkte, fotoBasis, [&](std::size_t i) { return alteNummer + i; });
            journalquelle gelesen = q;
            if (o.pruefsumme)
                gelesen.pruefsumme = o.pruefsumme;
            b.quellen.push_back(gelesen);
            quellpunkte += o.punkte.size();
            alteNummer += quint64(q.punkte);
        }
        const std::size_t anfang = b.aufnahmen.size();
        std::vector<journalpunkt> restaufnahmen;
        for (const journalpunkt &p : j.punkte) {
            const int foto = p.fotonummer >= 0 && std::size_t(p.fotonummer) < fotoNeu.size() ? fotoNeu[std::size_t(p.fotonummer)] : -1;
            if (foto >= 0) {
                journalpunkt neu = p;
                neu.fotonummer = foto;
                b.aufnahmen.push_back(std::move(neu));
            } else if (restfoto.count(p.fotonummer)) {
                journalpunkt neu = p;
                neu.fotonummer = restfoto[p.fotonummer];
                neu.kennung = restpunkte + restaufnahmen.size();
                restaufnahmen.push_back(std::move(neu));
            }
        }
        for (const journalpunkt &p : j.entfernteAufnahmen) {
            const int foto = p.fotonummer >= 0 && std::size_t(p.fotonummer) < fotoNeu.size() ? fotoNeu[std::size_t(p.fotonummer)] : -1;
            if (foto < 0)
                continue; // its photo is not back: there is nothing to put it on
            journalpunkt neu = p;
            neu.fotonummer = foto;
            entferntUebernehmen(b, j, std::move(neu), anfang);
        }
        entfernteOrdnen(b, entfernteAnfang);
        std::set<quint64> restentfernt;
        for (quint64 e : j.entfernteQuellpunkte)
            if (restnummer.count(e))
                restentfernt.insert(restnummer[e]);
        aufbewahrt += int(restaufnahmen.size());
        if (!restaufnahmen.empty() || !restentfernt.empty())
            rest = journalBytes(restquellen, restaufnahmen, restentfernt);
        w.reste.push_back(rest);
    }

    // The session places the sources' points first, the recordings after them.
    for (entfernteaufnahme &e : b.entfernteAufnahmen)
        if (!e.quellpunkt)
            e.nummer += int(b.quellpunkte.size());

    if (!fehlend.isEmpty()) {
        w.meldung = fehlend.size() == 1 ? QStringLiteral("Eine Datei der unterbrochenen Sitzung ließ sich nicht wieder öffnen: ")
                                        : QStringLiteral("Diese Dateien der unterbrochenen Sitzung ließen sich nicht wieder öffnen: ");
        w.meldung += fehlend.join(QStringLiteral(", ")) + u'.';
        const QString datei = fehlend.size() == 1 ? QStringLiteral("die Datei") : QStringLiteral("die Dateien");
        if (aufbewahrt == 0)
            w.meldung += QStringLiteral(" Ihre Bilder fehlen im Fenster; Kommentare gingen dabei nicht verloren.");
        else
            w.meldung += QStringLiteral(" Ihre Bilder fehlen im Fenster. %1 dazu %2 aufbewahrt, nicht verloren: Sobald %3 wieder "
                                        "unverändert an ihrem Platz %4 und Sie Klangmal erneut starten, bietet es %5 wieder an.")
                             .arg(aufbewahrt == 1 ? QStringLiteral("1 Kommentar") : QStringLiteral("%1 Kommentare").arg(aufbewahrt),
                                  aufbewahrt == 1 ? QStringLiteral("ist") : QStringLiteral("sind"), datei,
                                  fehlend.size() == 1 ? QStringLiteral("liegt") : QStringLiteral("liegen"),
                                  aufbewahrt == 1 ? QStringLiteral("ihn") : QStringLiteral("sie"));
    }
    return w;
}

} // namespace

QFuture<wiederherstellung> wiederherstellen(std::vector<journalinhalt> journale,
                                            std::function<basis::ergebnis<geoeffnetequelle>(const QString &)> oeffnen)
{
    auto z = std::make_shared<rueckstand>();
    z->journale = std::move(journale);
    z->oeffnen = std::move(oeffnen);
    for (const journalinhalt &j : z->journale) {
        for (const journalquelle &q : j.quellen)
            z->pruefen.push_back(&q);
        for (const journalseite &s : j.seiten)
            z->pruefen.push_back(&s.datei);
    }
    // First which files are still as the journals knew them (a touched one is read for its
    // checksum), all at once; then the files each journal comes back from; then, for a page that
    // does not open as written, the sources left. Every step runs on the pool.
    return QtConcurrent::mapped(z->pruefen, [](const journalquelle *q) { return quelleVeraendert(*q); })
        .then([z](QFuture<QString> f) {
            const QList<QString> staende = f.results();
            for (std::size_t i = 0; i < z->pruefen.size(); ++i)
                z->stand[z->pruefen[i]] = staende[qsizetype(i)];
            wegeWaehlen(*z);
            return lesen(z);
        })
        .unwrap()
        .then([z](QFuture<basis::ergebnis<geoeffnetequelle>> f) {
            merken(*z, f.results());
            nachtragWaehlen(*z);
            return lesen(z);
        })
        .unwrap()
        .then([z](QFuture<basis::ergebnis<geoeffnetequelle>> f) {
            merken(*z, f.results());
            return platzieren(*z);
        });
}

} // namespace erhalt
