#include "erhalt/sitzungsjournal.h"

#include "modell/aufnahmegriff.h"
#include "modell/fotoliste.h"
#include "modell/sitzung.h"
#include "ton/aufnahme.h"

#include <QDateTime>
#include <QFileInfo>

#include <numeric>

namespace erhalt {

std::vector<journalquelle> bildquellen(const modell::fotoliste &f)
{
    std::vector<journalquelle> q;
    q.reserve(std::size_t(f.argumente.size()));
    for (qsizetype k = 0; k < f.argumente.size(); ++k) {
        // A document's further pages belong to the source its first page began (which need not be
        // page 1: a page that did not open is missing).
        const auto weiter = [&] {
            const std::size_t i = std::size_t(k);
            return k > 0 && i < f.foto.size() && f.argumente[k] == f.argumente[k - 1] && f.foto[i - 1].blatt >= 0
                   && f.foto[i - 1].blatt < f.foto[i].blatt;
        };
        if (!q.empty() && weiter()) {
            ++q.back().fotos;
            continue;
        }
        q.push_back(quelleVon(f.argumente[k], 1, 0));
    }
    return q;
}

journalquelle quelleVon(const QString &pfad, int fotos, int punkte, std::optional<quint64> pruefsumme)
{
    const QFileInfo info(pfad);
    // A word reached through a link of this run's own (a name that is no UTF-8) is kept as what
    // the link leads to: the link goes when the run ends.
    const QString ziel = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    return {ziel, info.size(), info.lastModified().toMSecsSinceEpoch(), fotos, punkte, pruefsumme};
}

sitzungsjournal::sitzungsjournal(const QString &ordner, leser l) : journal(ordner, {}), lesen(std::move(l))
{
}

std::vector<modell::aenderung> sitzungsjournal::beginnen(modell::sitzung &s, sitzungsbeginn b, const holen &zurueckholen, const holen &quellpunkt)
{
    if (b.quellen.empty())
        b.quellen = bildquellen(s.f);
    quellenDerSitzung = b.quellen;
    basis = std::accumulate(b.quellen.begin(), b.quellen.end(), quint64(0),
                            [](quint64 n, const journalquelle &q) { return n + quint64(std::max(0, q.punkte)); });
    journal.neuBeginnen(b.quellen);

    auto hinzu = [&](const journalpunkt &p, const holen &wie) {
        return s.p.anhaengen(p, wie ? wie(p) : nullptr);
    };
    for (const journalpunkt &p : b.quellpunkte) {
        const quint64 k = hinzu(p, quellpunkt ? quellpunkt : zurueckholen);
        nummer[k] = p.kennung;
        imJournal.insert(k);
    }
    for (quint64 e : b.entfernt) {
        journal.entfernt(e);
        if (e < basis)
            entfernteQuellpunkte.insert(e);
    }
    // The recordings restored are written at once, with the bytes the old journal kept: once they
    // are on the disk the old journal may go.
    for (journalpunkt p : b.aufnahmen) {
        const quint64 k = hinzu(p, zurueckholen);
        p.kennung = basis + k;
        nummer[k] = p.kennung;
        imJournal.insert(k);
        journal.punkt(std::move(p));
    }
    // The recordings removed before the crash: kept, as removed, so that an undo brings them back.
    std::vector<modell::aenderung> entfernte;
    for (entfernteaufnahme &e : b.entfernteAufnahmen) {
        const quint64 k = s.p.kennungVergeben();
        imJournal.insert(k);
        if (e.quellpunkt) {
            // Its removal is written above; the source keeps its bytes.
            const holen &wie = quellpunkt ? quellpunkt : zurueckholen;
            nummer[k] = e.punkt.kennung;
            entfernte.push_back({modell::aenderung::art::entfernt, e.nummer, {e.punkt, wie ? wie(e.punkt) : nullptr, k}});
            continue;
        }
        std::shared_ptr<modell::aufnahmegriff> a = zurueckholen ? zurueckholen(e.punkt) : nullptr;
        journalpunkt p = e.punkt;
        p.kennung = basis + k;
        nummer[k] = p.kennung;
        journal.punkt(std::move(p));
        journal.entfernt(basis + k);
        entfernte.push_back({modell::aenderung::art::entfernt, e.nummer, {e.punkt, std::move(a), k}});
    }
    for (verwaistesjournal &alt : b.alte)
        journal.altesErsetzen(std::move(alt));
    return entfernte;
}

void sitzungsjournal::hinzufuegen(modell::sitzung &s, sitzungsbeginn b, const holen &quellpunkt)
{
    const quint64 alteBasis = basis;
    const quint64 neueBasis = std::accumulate(b.quellen.begin(), b.quellen.end(), alteBasis,
                                              [](quint64 n, const journalquelle &q) { return n + quint64(std::max(0, q.punkte)); });
    const auto verschoben = [&](quint64 n) { return n >= alteBasis ? n - alteBasis + neueBasis : n; };
    for (auto &[k, n] : nummer)
        n = verschoben(n);
    for (journalseite &seite : seiten)
        for (quint64 &n : seite.kennungen)
            n = verschoben(n);
    basis = neueBasis;
    quellenDerSitzung.insert(quellenDerSitzung.end(), b.quellen.begin(), b.quellen.end());
    for (const journalpunkt &p : b.quellpunkte) {
        const quint64 k = s.p.anhaengen(p, quellpunkt ? quellpunkt(p) : nullptr);
        nummer[k] = alteBasis + p.kennung;
        imJournal.insert(k);
    }

    // What the journal holds, in the new numbers: the recordings it has, as their workers left them.
    std::vector<journalaufnahme> aufnahmen;
    for (int i = 0; i < s.p.anzahl(); ++i) {
        const quint64 k = s.p.kennung(i);
        if (!imJournal.count(k) || nummerVon(k) < basis)
            continue;
        const std::shared_ptr<modell::aufnahmegriff> &a = s.p.aufnahme(i);
        const ton::aufnahmestand t = a ? lesen(*a) : ton::aufnahmestand{};
        if (!t.mp3.isEmpty())
            nurKlang.erase(k);
        aufnahmen.push_back({{s.p.wert(i), nummerVon(k)}, t.mp3, t.mp3.isEmpty() ? t.ton : nullptr});
    }
    journal.neuSchreiben(quellenDerSitzung, seiten, {entfernteQuellpunkte.begin(), entfernteQuellpunkte.end()},
                         std::move(aufnahmen));
}

quint64 sitzungsjournal::nummerVon(quint64 kennung)
{
    // Recordings are numbered in the order they were placed, whatever order they finish in: the
    // journal gives them back in that order.
    auto it = nummer.find(kennung);
    if (it == nummer.end())
        it = nummer.emplace(kennung, basis + kennung).first;
    return it->second;
}

void sitzungsjournal::schreiben(const modell::sitzung &s, int i)
{
    const quint64 k = s.p.kennung(i);
    if (imJournal.count(k))
        return;
    journalpunkt ort{s.p.wert(i), nummerVon(k)};
    const std::shared_ptr<modell::aufnahmegriff> &a = s.p.aufnahme(i);
    const ton::aufnahmestand t = a ? lesen(*a) : ton::aufnahmestand{};
    journal.aufnahme(std::move(ort), t.mp3, t.ton);
    imJournal.insert(k);
}

int sitzungsjournal::stelle(const modell::sitzung &s, const modell::aufnahmegriff *a) const
{
    return s.p.nummerVon(a);
}

void sitzungsjournal::klangDa(const modell::sitzung &s, const modell::aufnahmegriff *a)
{
    const int i = stelle(s, a);
    if (i < 0 || !a)
        return;
    const quint64 k = s.p.kennung(i);
    if (imJournal.count(k))
        return; // a source's point or a recording restored: its bytes are in the journal already
    const ton::aufnahmestand t = lesen(*a);
    if (!t.ton)
        return;
    journal.aufnahme({s.p.wert(i), nummerVon(k)}, {}, t.ton);
    imJournal.insert(k);
    nurKlang.insert(k);
}

void sitzungsjournal::aufnahmeFertig(const modell::sitzung &s, const modell::aufnahmegriff *a)
{
    const int i = stelle(s, a);
    if (i < 0)
        return;
    const quint64 k = s.p.kennung(i);
    if (!nurKlang.erase(k)) {
        schreiben(s, i);
        return;
    }
    // The record of the same number replaces the samples; without an MP3 they stay.
    if (const ton::aufnahmestand t = lesen(*a); !t.mp3.isEmpty())
        journal.aufnahme({s.p.wert(i), nummerVon(k)}, t.mp3, nullptr);
}

void sitzungsjournal::entfernt(quint64 kennung)
{
    // Written whether or not its recording reached the journal: a page written meanwhile may hold
    // it. What the journal holds of it stays there, for an undo.
    const quint64 n = nummerVon(kennung);
    journal.entfernt(n);
    if (n < basis)
        entfernteQuellpunkte.insert(n);
}

void sitzungsjournal::zurueck(const modell::sitzung &s, quint64 kennung)
{
    const int i = s.p.nummerVon(kennung);
    if (i < 0)
        return;
    journal.zurueck(nummerVon(kennung));
    entfernteQuellpunkte.erase(nummerVon(kennung));
    // What its recording reached while it was out of the list, the journal did not hear of.
    const std::shared_ptr<modell::aufnahmegriff> &a = s.p.aufnahme(i);
    if (!a)
        schreiben(s, i);
    else if (lesen(*a).fertig)
        aufnahmeFertig(s, a.get());
    else
        klangDa(s, a.get());
}

void sitzungsjournal::pruefsummeGelesen(int foto, quint64 summe)
{
    // The photo's source: a picture file gives one photo, a page as many as it holds.
    int erstes = 0;
    for (std::size_t i = 0; i < quellenDerSitzung.size(); ++i) {
        journalquelle &q = quellenDerSitzung[i];
        if (foto < erstes + q.fotos) {
            if (q.fotos == 1 && q.punkte == 0 && !q.pruefsumme) {
                q.pruefsumme = summe;
                journal.quellsumme(int(i), summe);
            }
            return;
        }
        erstes += q.fotos;
    }
}

void sitzungsjournal::gespeichert(const journalquelle &seite, const std::vector<quint64> &kennungen)
{
    journalseite g{seite, {}};
    g.datei.punkte = int(kennungen.size());
    for (quint64 k : kennungen)
        g.kennungen.push_back(nummerVon(k));
    seiten.push_back(g);
    journal.seite(std::move(g));
}

void sitzungsjournal::nachtragen(const modell::sitzung &s)
{
    for (int i = 0; i < s.p.anzahl(); ++i) {
        const std::shared_ptr<modell::aufnahmegriff> &a = s.p.aufnahme(i);
        if (!a || lesen(*a).fertig)
            schreiben(s, i);
    }
}

void sitzungsjournal::verwerfen()
{
    journal.verwerfen();
}

} // namespace erhalt
