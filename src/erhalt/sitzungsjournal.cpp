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

modell::verlauf sitzungsjournal::beginnen(modell::sitzung &s, sitzungsbeginn b, const holen &zurueckholen, const holen &quellpunkt)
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
    for (quint64 e : b.entfernt)
        journal.entfernt(e);
    // The recordings restored are written at once, with the bytes the old journal kept: once they
    // are on the disk the old journal may go.
    for (journalpunkt p : b.aufnahmen) {
        const quint64 k = hinzu(p, zurueckholen);
        p.kennung = basis + k;
        nummer[k] = p.kennung;
        imJournal.insert(k);
        journal.punkt(std::move(p));
    }
    // The points out of the list at the crash: kept, as out, so that an undo or a redo brings
    // them back, and a second crash keeps them too. Every recording before the first placing
    // undone: a recording after one would end its redo.
    modell::verlauf v;
    const auto draussen = [&](const entfernteaufnahme &e, quint64 k) {
        std::shared_ptr<modell::aufnahmegriff> a = zurueckholen ? zurueckholen(e.punkt) : nullptr;
        journalpunkt p = e.punkt;
        p.kennung = basis + k;
        nummer[k] = p.kennung;
        imJournal.insert(k);
        journal.punkt(std::move(p));
        return modell::punkteliste::eintrag{e.punkt, std::move(a), k};
    };
    for (entfernteaufnahme &e : b.entfernteAufnahmen) {
        const quint64 k = s.p.kennungVergeben();
        if (e.quellpunkt) {
            // Its removal is written above; the source keeps its bytes.
            const holen &wie = quellpunkt ? quellpunkt : zurueckholen;
            nummer[k] = e.punkt.kennung;
            imJournal.insert(k);
            v.neu({modell::aenderung::art::entfernt, e.nummer, {e.punkt, wie ? wie(e.punkt) : nullptr, k}});
            continue;
        }
        v.neu({modell::aenderung::art::entfernt, e.nummer, draussen(e, k)});
        journal.entfernt(basis + k);
    }
    std::vector<quint64> zurueckgenommene;
    for (entfernteaufnahme &e : b.zurueckgenommen) {
        const quint64 k = s.p.kennungVergeben();
        v.wiederholbar({modell::aenderung::art::gesetzt, e.nummer, draussen(e, k)});
        zurueckgenommene.push_back(basis + k);
    }
    for (quint64 n : zurueckgenommene)
        journal.zurueckgenommen(n);
    for (verwaistesjournal &alt : b.alte)
        journal.altesErsetzen(std::move(alt));
    return v;
}

void sitzungsjournal::verschieben(quint64 alteBasis, quint64 neueBasis)
{
    const auto verschoben = [&](quint64 n) { return n >= alteBasis ? n - alteBasis + neueBasis : n; };
    for (auto &[k, n] : nummer)
        n = verschoben(n);
    for (journalseite &seite : seiten)
        for (quint64 &n : seite.kennungen)
            n = verschoben(n);
    basis = neueBasis;
}

std::vector<modell::punkteliste::eintrag> sitzungsjournal::hinzufuegen(modell::sitzung &s, sitzungsbeginn b, const holen &quellpunkt)
{
    zurueckgezogeneZugaben.clear(); // a new add: the history forgets the adds undone
    const quint64 alteBasis = basis;
    verschieben(alteBasis, std::accumulate(b.quellen.begin(), b.quellen.end(), alteBasis,
                                           [](quint64 n, const journalquelle &q) { return n + quint64(std::max(0, q.punkte)); }));
    quellenDerSitzung.insert(quellenDerSitzung.end(), b.quellen.begin(), b.quellen.end());
    std::vector<modell::punkteliste::eintrag> neu;
    for (const journalpunkt &p : b.quellpunkte) {
        const quint64 k = s.p.anhaengen(p, quellpunkt ? quellpunkt(p) : nullptr);
        nummer[k] = alteBasis + p.kennung;
        imJournal.insert(k);
        neu.push_back(s.p.eintragVon(s.p.anzahl() - 1));
    }
    return neu;
}

void sitzungsjournal::zurueckgezogen(int erstes)
{
    // The add's sources are the last ones: an add goes behind the others, and what came after it
    // was undone before it.
    zugabe z;
    int fotos = std::accumulate(quellenDerSitzung.begin(), quellenDerSitzung.end(), 0,
                                [](int n, const journalquelle &q) { return n + q.fotos; });
    while (!quellenDerSitzung.empty() && fotos > erstes) {
        fotos -= quellenDerSitzung.back().fotos;
        z.quellen.insert(z.quellen.begin(), std::move(quellenDerSitzung.back()));
        quellenDerSitzung.pop_back();
    }
    const quint64 neueBasis = std::accumulate(quellenDerSitzung.begin(), quellenDerSitzung.end(), quint64(0),
                                              [](quint64 n, const journalquelle &q) { return n + quint64(std::max(0, q.punkte)); });
    const auto mitgegangen = [&](quint64 n) { return n >= neueBasis && n < basis; };
    for (auto it = nummer.begin(); it != nummer.end();) {
        if (mitgegangen(it->second)) {
            z.punkte.insert(*it);
            imJournal.erase(it->first);
            it = nummer.erase(it);
        } else {
            ++it;
        }
    }
    // A page that holds the add's points names numbers the recordings take now: it waits for the redo.
    for (std::size_t i = 0; i < seiten.size();) {
        if (std::any_of(seiten[i].kennungen.begin(), seiten[i].kennungen.end(), mitgegangen)) {
            z.seiten.emplace_back(i + z.seiten.size(), std::move(seiten[i]));
            seiten.erase(seiten.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    verschieben(basis, neueBasis);
    zurueckgezogeneZugaben.push_back(std::move(z));
}

void sitzungsjournal::wiedergebracht()
{
    if (zurueckgezogeneZugaben.empty())
        return;
    zugabe z = std::move(zurueckgezogeneZugaben.back());
    zurueckgezogeneZugaben.pop_back();
    verschieben(basis, std::accumulate(z.quellen.begin(), z.quellen.end(), basis,
                                       [](quint64 n, const journalquelle &q) { return n + quint64(std::max(0, q.punkte)); }));
    quellenDerSitzung.insert(quellenDerSitzung.end(), z.quellen.begin(), z.quellen.end());
    for (const auto &[k, n] : z.punkte) {
        nummer[k] = n;
        imJournal.insert(k);
    }
    for (auto &[i, seite] : z.seiten)
        seiten.insert(seiten.begin() + std::ptrdiff_t(std::min(i, seiten.size())), std::move(seite));
}

journalpunkt sitzungsjournal::alsSatz(const modell::punkteliste::eintrag &e)
{
    const ton::aufnahmestand t = e.aufnahme ? lesen(*e.aufnahme) : ton::aufnahmestand{};
    return alsJournalpunkt({{e.wert, nummerVon(e.kennung)}, t.mp3, t.mp3.isEmpty() ? t.ton : nullptr});
}

void sitzungsjournal::neuSchreiben(const modell::sitzung &s, const modell::verlauf &v)
{
    journalbestand b{quellenDerSitzung, seiten, {}, {}, {}};
    // The recordings it has, as their workers left them.
    for (int i = 0; i < s.p.anzahl(); ++i) {
        const quint64 k = s.p.kennung(i);
        if (!imJournal.count(k) || nummerVon(k) < basis)
            continue;
        b.punkte.push_back(alsSatz(s.p.eintragVon(i)));
        if (!b.punkte.back().mp3.isEmpty())
            nurKlang.erase(k);
    }
    // What an undo or a redo can bring back, with its bytes, in the order it went out: the
    // removals all, the placings undone from the next redo on up to an add undone (whose redo
    // a crash does not keep: what follows it would lack its photos).
    std::set<quint64> gesehen;
    const auto draussen = [&](const modell::aenderung &a, std::vector<quint64> &nach) {
        const quint64 k = a.punkt.kennung;
        if (s.p.nummerVon(k) >= 0 || !gesehen.insert(k).second)
            return;
        const quint64 n = nummerVon(k);
        if (n >= basis) {
            journalpunkt p = alsSatz(a.punkt);
            if (imJournal.count(k) || !p.mp3.isEmpty() || !p.pcm.isEmpty()) {
                b.punkte.push_back(std::move(p));
                imJournal.insert(k);
            }
        }
        nach.push_back(n);
    };
    for (const modell::aenderung &a : v.rueckgaengigBar())
        if (a.was == modell::aenderung::art::entfernt)
            draussen(a, b.entfernt);
    const std::vector<modell::aenderung> &vor = v.wiederholBar();
    std::size_t ab = vor.size();
    while (ab > 0 && vor[ab - 1].was != modell::aenderung::art::hinzugefuegt)
        --ab;
    for (std::size_t i = ab; i < vor.size(); ++i)
        if (vor[i].was == modell::aenderung::art::gesetzt && nummerVon(vor[i].punkt.kennung) >= basis)
            draussen(vor[i], b.zurueckgenommen);
    journal.neuSchreiben(std::move(b));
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
    journal.entfernt(nummerVon(kennung));
}

void sitzungsjournal::zurueckgenommen(quint64 kennung)
{
    journal.zurueckgenommen(nummerVon(kennung));
}

void sitzungsjournal::draussenFertig(const modell::punkteliste::eintrag &e)
{
    if (nummerVon(e.kennung) < basis)
        return; // a source's point: its source holds its bytes
    journal.punkt(alsSatz(e)); // the record of the same number takes the place of one before
    imJournal.insert(e.kennung);
}

void sitzungsjournal::zurueck(const modell::sitzung &s, quint64 kennung)
{
    const int i = s.p.nummerVon(kennung);
    if (i < 0)
        return;
    journal.zurueck(nummerVon(kennung));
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
