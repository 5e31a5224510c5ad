#include "ablauf/speicherlauf.h"

#include "modell/sitzung.h"

#include <QCoreApplication>

#include <exception>

struct speicherlauf::auftrag
{
    sitzung stand;
    speicheranfrage anfrage; // its bounds and converter are the run's, set when it starts
};

namespace {

ergebnis<seitegespeichert> speichernOhneAusnahme(const sitzung &s, const speicheranfrage &a)
{
    // Nothing thrown may cross into the GUI thread: it would end the program with the points.
    try {
        return speichernGeschuetzt(s, a);
    } catch (const std::exception &fehler) {
        return fehlschlagen(QStringLiteral("Die Seite wurde nicht gespeichert: Beim Speichern trat ein unerwarteter Fehler auf (%1). "
                                           "Die Punkte bleiben erhalten.")
                                .arg(QString::fromLocal8Bit(fehler.what())));
    }
}

} // namespace

speicherlauf::speicherlauf(QString konverter, QObject *eltern) : QObject(eltern), konverter(std::move(konverter))
{
    connect(&waechter, &QFutureWatcherBase::finished, this, &speicherlauf::beendet);
}

speicherlauf::~speicherlauf()
{
    // The recordings' own converters have ended with their owner; these are the save's.
    abbruch->abbrechen();
    waechter.disconnect(this);
    faden.beenden();
}

void speicherlauf::fristenSetzen(std::chrono::milliseconds warten, std::chrono::milliseconds konverter)
{
    wartefrist = warten;
    konverterfrist = konverter;
}

void speicherlauf::anfordern(const sitzung &s, const QString &zielpfad, seitenschutz schutz, std::vector<journalquelle> bekannt,
                             seiteEinerAnderen vonAnderer)
{
    auto a = std::make_unique<auftrag>();
    a->stand.f = s.f;
    a->stand.p = s.p;
    a->anfrage.zielpfad = zielpfad;
    a->anfrage.schutz = schutz;
    a->anfrage.bekannt = std::move(bekannt);
    a->anfrage.vonAnderer = std::move(vonAnderer);
    if (aktiv)
        wartend = std::move(a);
    else
        starten(std::move(a));
}

void speicherlauf::starten(std::unique_ptr<auftrag> a)
{
    aktiv = true;
    waechter.setFuture(faden.ausfuehren([a = std::shared_ptr<auftrag>(std::move(a)), k = konverter, kf = konverterfrist,
                                         wf = wartefrist, ab = abbruch, eigene = geschrieben]() -> speicherende {
        speicheranfrage &anfrage = a->anfrage;
        anfrage.bekannt.insert(anfrage.bekannt.end(), eigene->begin(), eigene->end());
        anfrage.konverter = k;
        anfrage.frist = kf;
        anfrage.wartefrist = wf;
        anfrage.abbruch = ab.get();
        ergebnis<seitegespeichert> e = speichernOhneAusnahme(a->stand, anfrage);
        if (e)
            eigene->push_back(e->seite);
        // Where a page in the way was kept, the session's went under a name of its own.
        QString ziel = e ? e->seite.pfad : anfrage.zielpfad;
        return {std::move(e), std::move(ziel), a->stand.p.stand(), a->stand.p.kennungen()};
    }));
}

void speicherlauf::abwarten()
{
    while (aktiv) {
        waechter.waitForFinished();
        // The watcher hears of the end through an event already posted to it: delivered here.
        QCoreApplication::sendPostedEvents(&waechter);
    }
}

void speicherlauf::beendet()
{
    const speicherende e = waechter.result();
    aktiv = false;
    if (wartend)
        starten(std::move(wartend));
    Q_EMIT fertig(e);
}
