/*
 * Writes pages in the background from a copy of the session, one at a time. anfordern makes the
 * copy and starts it, or parks it while another save runs; the watcher's finished signal leads to
 * beendet, which starts the parked one and then reports the ended one through fertig. Because jobs
 * do not overlap, they can share geschrieben, the list of pages written here.
 */
#include "ablauf/speicherlauf.h"

#include "ablauf/verschicken.h"
#include "modell/sitzung.h"

#include <QCoreApplication>

#include <exception>

namespace ablauf {

struct speicherlauf::auftrag
{
    modell::sitzung stand;
    QString zielpfad;
    seitenschutz schutz = seitenschutz::keiner;
    std::vector<erhalt::journalquelle> bekannt;
    seiteEinerAnderen vonAnderer;
};

namespace {

basis::ergebnis<seitegespeichert> speichernOhneAusnahme(const modell::sitzung &s, const QString &zielpfad, fotoform form, seitenschutz schutz,
                                                 const std::vector<erhalt::journalquelle> &bekannt,
                                                 const seiteEinerAnderen &vonAnderer, const QString &konverter,
                                                 std::chrono::milliseconds konverterfrist,
                                                 std::chrono::milliseconds wartefrist, basis::kindabbruch *abbruch)
{
    // Nothing thrown may cross into the GUI thread: it would end the program with the points.
    try {
        // The page to send is written without the page protection: schutz, bekannt and vonAnderer
        // play no part in this form.
        if (form == fotoform::zumVerschicken)
            return zumVerschickenSpeichern(s, zielpfad, konverter, konverterfrist, seite::plattformZeilenende(), wartefrist, abbruch);
        return speichernGeschuetzt(s, zielpfad, schutz, bekannt, vonAnderer, konverter, konverterfrist, seite::plattformZeilenende(),
                                   wartefrist, abbruch);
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
    // Cut before the thread ends, so that a finish still to be delivered cannot reach beendet and
    // start a parked save.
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
    auto a = std::make_unique<auftrag>();
    // Photos and points only; the session's callbacks for recording and playing stay behind.
    a->stand.f = s.f;
    a->stand.p = s.p;
    a->zielpfad = zielpfad;
    a->schutz = schutz;
    a->bekannt = std::move(bekannt);
    a->vonAnderer = std::move(vonAnderer);
    // One place to wait, and the latest request takes it: with A running, B and then C asked for,
    // B is dropped without a fertig and C follows A.
    if (aktiv)
        wartend = std::move(a);
    else
        starten(std::move(a));
}

void speicherlauf::starten(std::unique_ptr<auftrag> a)
{
    aktiv = true;
    waechter.setFuture(faden.ausfuehren([a = std::shared_ptr<auftrag>(std::move(a)), k = konverter, f = form, kf = konverterfrist,
                                         wf = wartefrist, ab = abbruch, eigene = geschrieben]() -> speicherende {
        // Added when the job runs, not when it was asked for: a parked request was packed before
        // the save ahead of it had written its page.
        a->bekannt.insert(a->bekannt.end(), eigene->begin(), eigene->end());
        basis::ergebnis<seitegespeichert> e = speichernOhneAusnahme(a->stand, a->zielpfad, f, a->schutz, a->bekannt, a->vonAnderer, k, kf, wf, ab.get());
        if (e)
            eigene->push_back(e->seite);
        // Where a page in the way was kept, the session's went under a name of its own.
        QString ziel = e ? e->seite.pfad : a->zielpfad;
        std::vector<quint64> kennungen = a->stand.p.kennungen();
        // From the back, so that the positions still to be erased stay valid: for 1 and 3 of five,
        // erasing 1 first would make position 3 the fifth point.
        if (e)
            for (auto i = e->ausgelassen.rbegin(); i != e->ausgelassen.rend(); ++i)
                kennungen.erase(kennungen.begin() + std::ptrdiff_t(*i));
        return {std::move(e), std::move(ziel), a->stand.p.stand(), std::move(kennungen), a->stand.f.foto.size()};
    }));
}

void speicherlauf::abwarten()
{
    // beendet may start a parked save and set aktiv again, so this goes round until none is left.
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
    // Started before fertig goes out, so that a save asked for by a connected slot is parked
    // behind this one.
    if (wartend)
        starten(std::move(wartend));
    Q_EMIT fertig(e);
}

} // namespace ablauf
