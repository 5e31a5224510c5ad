#include "ablauf/speicherlauf.h"

#include "modell/sitzung.h"

#include <QCoreApplication>

#include <exception>

struct speicherlauf::auftrag
{
    sitzung stand;
    QString zielpfad;
};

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

void speicherlauf::anfordern(const sitzung &s, const QString &zielpfad)
{
    auto a = std::make_unique<auftrag>();
    a->stand.f = s.f;
    a->stand.p = s.p;
    a->zielpfad = zielpfad;
    if (aktiv)
        wartend = std::move(a);
    else
        starten(std::move(a));
}

void speicherlauf::starten(std::unique_ptr<auftrag> a)
{
    aktiv = true;
    waechter.setFuture(faden.ausfuehren([a = std::shared_ptr<auftrag>(std::move(a)), k = konverter, kf = konverterfrist,
                                         wf = wartefrist, ab = abbruch]() -> speicherergebnis {
        // Nothing thrown may cross into the GUI thread: it would end the program with the points.
        speicherergebnis e;
        try {
            e = speichern(a->stand, a->zielpfad, k, kf, plattformZeilenende(), wf, ab.get());
        } catch (const std::exception &fehler) {
            e = {false,
                 QStringLiteral("Die Seite wurde nicht gespeichert: Beim Speichern trat ein unerwarteter Fehler auf (%1). "
                                "Die Punkte bleiben erhalten.")
                     .arg(QString::fromLocal8Bit(fehler.what()))};
        }
        e.zielpfad = a->zielpfad;
        e.stand = a->stand.p.stand;
        e.kennungen = a->stand.p.kennung;
        return e;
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
    const speicherergebnis e = waechter.result();
    aktiv = false;
    if (wartend)
        starten(std::move(wartend));
    Q_EMIT fertig(e);
}
