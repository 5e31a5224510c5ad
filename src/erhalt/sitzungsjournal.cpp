#include "erhalt/sitzungsjournal.h"

#include "modell/aufnahmegriff.h"
#include "modell/fotoliste.h"
#include "modell/sitzung.h"
#include "ton/aufnahme.h"

#include <QDateTime>
#include <QFileInfo>

#include <numeric>

std::vector<journalquelle> bildquellen(const fotoliste &f)
{
    std::vector<journalquelle> q;
    q.reserve(std::size_t(f.argumente.size()));
    for (const QString &pfad : f.argumente)
        q.push_back(quelleVon(pfad, 1, 0));
    return q;
}

journalquelle quelleVon(const QString &pfad, int fotos, int punkte)
{
    const QFileInfo info(pfad);
    // A word reached through a link of this run's own (a name that is no UTF-8) is kept as what
    // the link leads to: the link goes when the run ends.
    const QString ziel = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    return {ziel, info.size(), info.lastModified().toMSecsSinceEpoch(), fotos, punkte};
}

sitzungsjournal::sitzungsjournal(const QString &ordner, leser l) : journal(ordner, {}), lesen(std::move(l))
{
}

void sitzungsjournal::beginnen(sitzung &s, sitzungsbeginn b, const holen &zurueckholen, const holen &quellpunkt)
{
    if (b.quellen.empty())
        b.quellen = bildquellen(s.f);
    basis = std::accumulate(b.quellen.begin(), b.quellen.end(), quint64(0),
                            [](quint64 n, const journalquelle &q) { return n + quint64(std::max(0, q.punkte)); });
    journal.neuBeginnen(b.quellen);

    auto hinzu = [&](const journalpunkt &p, const holen &wie) {
        return s.p.anhaengen(p, {p.farbe}, wie ? wie(p) : nullptr);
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
    for (verwaistesjournal &alt : b.alte)
        journal.altesEntfernen(alt.pfad, std::move(alt.sperre));
}

void sitzungsjournal::schreiben(const sitzung &s, int i)
{
    const std::size_t n = std::size_t(i);
    const quint64 k = s.p.kennung[n];
    if (imJournal.count(k))
        return;
    // Recordings are numbered in the order they were placed, whatever order they finish in: the
    // journal gives them back in that order.
    auto it = nummer.find(k);
    if (it == nummer.end())
        it = nummer.emplace(k, basis + k).first;
    journalpunkt ort{s.p.wert(i), it->second};
    const std::shared_ptr<aufnahmegriff> &a = s.p.aufnahme[n];
    const aufnahmestand t = a ? lesen(*a) : aufnahmestand{};
    journal.aufnahme(std::move(ort), t.dataurl, t.ton);
    imJournal.insert(k);
}

void sitzungsjournal::aufnahmeFertig(const sitzung &s, const aufnahmegriff *a)
{
    for (int i = 0; i < s.p.anzahl(); ++i)
        if (s.p.aufnahme[std::size_t(i)].get() == a) {
            schreiben(s, i);
            return;
        }
}

void sitzungsjournal::entfernt(quint64 kennung)
{
    imJournal.erase(kennung);
    const auto it = nummer.find(kennung);
    if (it == nummer.end())
        return; // its recording never reached the journal
    journal.entfernt(it->second);
    nummer.erase(it);
}

void sitzungsjournal::gespeichert(const sitzung &s, const QString &zielpfad, const std::vector<quint64> &kennungen)
{
    // The page holds the points of the moment s was pressed: they are its points 0 … n−1 now.
    journal.neuBeginnen({quelleVon(zielpfad, int(s.f.foto.size()), int(kennungen.size()))});
    nummer.clear();
    imJournal.clear();
    basis = kennungen.size();
    for (std::size_t i = 0; i < kennungen.size(); ++i) {
        const quint64 k = kennungen[i];
        if (s.p.nummerVon(k) < 0) {
            journal.entfernt(i); // removed while the page was written
            continue;
        }
        nummer[k] = i;
        imJournal.insert(k);
    }
    // Points placed meanwhile: those whose recording has finished go into the new journal now,
    // the others when they finish.
    nachtragen(s);
}

void sitzungsjournal::nachtragen(const sitzung &s)
{
    for (int i = 0; i < s.p.anzahl(); ++i) {
        const std::shared_ptr<aufnahmegriff> &a = s.p.aufnahme[std::size_t(i)];
        if (!a || lesen(*a).fertig)
            schreiben(s, i);
    }
}

void sitzungsjournal::verwerfen()
{
    journal.verwerfen();
}
