#include "ablauf/speicherlauf.h"

#include "ablauf/verschicken.h"
#include "modell/sitzung.h"

#include <QCoreApplication>

#include <exception>

namespace ablauf {

namespace {

basis::ergebnis<seitegespeichert> speichernOhneAusnahme(const speicherauftrag &a, fotoform form)
{
    // Nothing thrown may cross into the GUI thread: it would end the program with the points.
    try {
        if (form == fotoform::zumVerschicken)
            return zumVerschickenSpeichern(a.stand, a.zielpfad, a.konverter, a.frist, a.ende, a.wartefrist, a.abbruch);
        return speichernGeschuetzt(a);
    } catch (const std::exception &fehler) {
        return basis::fehlschlagen(QStringLiteral("Die Seite wurde nicht gespeichert: Beim Speichern trat ein unerwarteter Fehler auf (%1). "
                                           "Die Punkte bleiben erhalten.")
                                .arg(QString::fromLocal8Bit(fehler.what())));
    }
}

} // namespace

speicherlauf::speicherlauf(QString konverter, fotoform form, QObject *eltern)
    : QObject(eltern), konverter(std::move(konverter)), form(form)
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

void speicherlauf::anfordern(const modell::sitzung &s, const QString &zielpfad, seitenschutz schutz, std::vector<erhalt::journalquelle> bekannt,
                             seiteEinerAnderen vonAnderer)
{
    auto a = std::make_unique<speicherauftrag>();
    a->stand.f = s.f;
    a->stand.p = s.p;
    a->zielpfad = zielpfad;
    a->schutz = schutz;
    a->bekannt = std::move(bekannt);
    a->vonAnderer = std::move(vonAnderer);
    if (aktiv)
        wartend = std::move(a);
    else
        starten(std::move(a));
}

void speicherlauf::starten(std::unique_ptr<speicherauftrag> a)
{
    aktiv = true;
    a->konverter = konverter;
    a->frist = konverterfrist;
    a->wartefrist = wartefrist;
    a->abbruch = abbruch.get(); // outlives the job: the thread is joined before it goes
    waechter.setFuture(faden.ausfuehren([a = std::shared_ptr<speicherauftrag>(std::move(a)), f = form,
                                         eigene = geschrieben]() -> speicherende {
        a->bekannt.insert(a->bekannt.end(), eigene->begin(), eigene->end());
        basis::ergebnis<seitegespeichert> e = speichernOhneAusnahme(*a, f);
        if (e)
            eigene->push_back(e->seite);
        // Where a page in the way was kept, the session's went under a name of its own.
        QString ziel = e ? e->seite.pfad : a->zielpfad;
        std::vector<quint64> kennungen = a->stand.p.kennungen();
        if (e)
            for (auto i = e->ausgelassen.rbegin(); i != e->ausgelassen.rend(); ++i)
                kennungen.erase(kennungen.begin() + std::ptrdiff_t(*i));
        return {std::move(e), std::move(ziel), a->stand.p.stand(), std::move(kennungen), a->stand.f.stand};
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

} // namespace ablauf
