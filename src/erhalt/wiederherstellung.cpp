#include "erhalt/wiederherstellung.h"

#include "bild/fotoladen.h"
#include "seite/seitenleser.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

journalumfang umfang(const std::vector<journalinhalt> &journale)
{
    journalumfang u;
    for (const journalinhalt &j : journale) {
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

geoeffnetequelle quelleOeffnen(const QString &pfad)
{
    geoeffnetequelle q;
    if (!seiteErkennen(pfad)) {
        ergebnis<foto> e = fotoLaden(pfad);
        if (!e)
            q.fehler = e.satz();
        else
            q.fotos.push_back(*std::move(e));
        return q;
    }
    // A damaged page gives what is still whole, besides its message.
    const geleseneseite s = seiteLesen(pfad);
    q.fehler = s.meldung;
    q.grund = s.grund;
    q.seite = s.istSeite;
    for (const gelesenesfoto &g : s.fotos)
        q.fotos.push_back(fotoAusSpeicher(pfad, g.bytes, QString::fromLatin1(g.medientyp), g.pixel));
    for (const gelesenerpunkt &g : s.punkte)
        q.punkte.push_back({g, 0, g.mp3});
    return q;
}

namespace {

// Why the file is no longer the source the journal named (what the list of them says of it);
// empty while it is: there, of the same size and time of the last change.
QString veraendert(const journalquelle &q)
{
    const QFileInfo info(q.pfad);
    if (!info.exists())
        return QStringLiteral("gibt es nicht mehr");
    if (info.size() != q.groesse || info.lastModified().toMSecsSinceEpoch() != q.geaendert)
        return QStringLiteral("wurde seither verändert");
    return {};
}

// Why a source cannot come back as it was; empty when it can.
QString warumNicht(const journalquelle &q, const geoeffnetequelle &o)
{
    if (const QString was = veraendert(q); !was.isEmpty())
        return was;
    if (!o.fehler.isEmpty())
        return o.fehler.endsWith(u'.') ? o.fehler.chopped(1) : o.fehler;
    if (o.fotos.size() != std::size_t(q.fotos) || o.punkte.size() != std::size_t(q.punkte))
        return QStringLiteral("enthält nicht mehr dieselben Bilder und Punkte");
    return {};
}

// Places what the journals hold on the sources opened again, `geoeffnet` in the journals' order.
wiederherstellung platzieren(const std::vector<journalinhalt> &journale, const QList<geoeffnetequelle> &geoeffnet)
{
    wiederherstellung w;
    sitzungsbeginn &b = w.beginn;
    b.ungespeichert = true;

    QStringList fehlend;
    int verloren = 0;
    quint64 quellpunkte = 0; // the points of the sources placed so far
    qsizetype n = 0;
    for (const journalinhalt &j : journale) {
        std::vector<int> fotoNeu; // photo number in the journal → in the restored session, or -1
        quint64 alteNummer = 0;   // the first number of the source's points in the journal
        for (const journalquelle &q : j.quellen) {
            const geoeffnetequelle &o = geoeffnet[n++];
            const QString warum = warumNicht(q, o);
            if (!warum.isEmpty()) {
                fehlend << QStringLiteral("„%1“ %2").arg(QDir::toNativeSeparators(q.pfad), warum);
                fotoNeu.insert(fotoNeu.end(), std::size_t(std::max(0, q.fotos)), -1);
                for (int i = 0; i < q.punkte; ++i)
                    verloren += j.entfernteQuellpunkte.count(alteNummer + quint64(i)) ? 0 : 1;
                alteNummer += quint64(std::max(0, q.punkte));
                continue;
            }
            const int fotoBasis = int(w.fotos.foto.size());
            for (std::size_t i = 0; i < o.fotos.size(); ++i) {
                fotoNeu.push_back(fotoBasis + int(i));
                w.fotos.argumente.push_back(q.pfad);
                w.fotos.foto.push_back(o.fotos[i]);
            }
            for (std::size_t i = 0; i < o.punkte.size(); ++i) {
                const quint64 neu = quellpunkte + i;
                if (j.entfernteQuellpunkte.count(alteNummer + i)) {
                    b.entfernt.push_back(neu);
                    continue;
                }
                journalpunkt p = o.punkte[i];
                p.kennung = neu;
                p.fotonummer += fotoBasis;
                b.quellpunkte.push_back(std::move(p));
            }
            b.quellen.push_back(q);
            quellpunkte += o.punkte.size();
            alteNummer += quint64(q.punkte);
        }
        for (const journalpunkt &p : j.punkte) {
            const int foto = p.fotonummer >= 0 && std::size_t(p.fotonummer) < fotoNeu.size() ? fotoNeu[std::size_t(p.fotonummer)] : -1;
            if (foto < 0) {
                ++verloren;
                continue;
            }
            journalpunkt neu = p;
            neu.fotonummer = foto;
            b.aufnahmen.push_back(std::move(neu));
        }
    }

    if (!fehlend.isEmpty()) {
        w.meldung = fehlend.size() == 1 ? QStringLiteral("Eine Datei der unterbrochenen Sitzung ließ sich nicht wieder öffnen: ")
                                        : QStringLiteral("Diese Dateien der unterbrochenen Sitzung ließen sich nicht wieder öffnen: ");
        w.meldung += fehlend.join(QStringLiteral(", ")) + u'.';
        if (verloren == 1)
            w.meldung += QStringLiteral(" Ihre Bilder fehlen im Fenster, und 1 Kommentar dazu ließ sich nicht wiederherstellen.");
        else if (verloren > 1)
            w.meldung += QStringLiteral(" Ihre Bilder fehlen im Fenster, und %1 Kommentare dazu ließen sich nicht wiederherstellen.").arg(verloren);
        else
            w.meldung += QStringLiteral(" Ihre Bilder fehlen im Fenster; Kommentare gingen dabei nicht verloren.");
    }
    return w;
}

} // namespace

QFuture<wiederherstellung> wiederherstellen(std::vector<journalinhalt> journale,
                                            std::function<geoeffnetequelle(const QString &)> oeffnen)
{
    // Every source is read before anything is placed; the files are read in parallel.
    auto alle = std::make_shared<const std::vector<journalinhalt>>(std::move(journale));
    QList<const journalquelle *> quellen;
    for (const journalinhalt &j : *alle)
        for (const journalquelle &q : j.quellen)
            quellen.push_back(&q);
    return QtConcurrent::mapped(quellen,
                                [oeffnen = std::move(oeffnen)](const journalquelle *q) {
                                    // A source that has changed is not read at all: it is named, not opened.
                                    if (!veraendert(*q).isEmpty())
                                        return geoeffnetequelle{};
                                    return oeffnen(q->pfad);
                                })
        .then([alle](QFuture<geoeffnetequelle> f) { return platzieren(*alle, f.results()); });
}
