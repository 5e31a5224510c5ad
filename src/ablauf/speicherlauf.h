#pragma once

#include "ablauf/speichern.h"
#include "basis/auftragsfaden.h"
#include "basis/kindprozess.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

namespace modell {
struct sitzung;
}

namespace ablauf {

// A save that has ended: what became of the page, and the points of the moment it was asked for.
struct speicherende
{
    basis::ergebnis<seitegespeichert> seite;
    QString zielpfad;
    quint64 stand = 0;                // punkteliste::stand of the points written
    std::vector<quint64> kennungen{}; // the kennungen of the points the page holds, in page order
    std::size_t fotos = 0;            // the photos written: those added after are in no page yet
};

// Key s in the background. A save works on the photos and points of the moment it was asked for
// (photos share their bytes, points their workers), waits for the recordings still being encoded
// and writes the page on a thread of this object's own, while the window stays usable. A save
// asked for while one runs follows it; a later request replaces the one waiting.
class speicherlauf : public QObject
{
    Q_OBJECT
public:
    // `form`: the session's page (key s) or the page to send (key v), whose photos are re-encoded.
    explicit speicherlauf(QString konverter, fotoform form = fotoform::original, QObject *eltern = nullptr);
    // A save still running when its owner goes was cut short by a signal (closing waits for
    // it): its converters are ended and no page is written; the journal keeps the points.
    ~speicherlauf() override;

    // `schutz` says what becomes of a page in the way: one another session wrote (`vonAnderer`,
    // asked on the save's thread), or one that holds more than the session, unless it is one of
    // `bekannt` (seiteHaeltMehr).
    void anfordern(const modell::sitzung &s, const QString &zielpfad, seitenschutz schutz = seitenschutz::keiner,
                   std::vector<erhalt::journalquelle> bekannt = {}, seiteEinerAnderen vonAnderer = {});
    bool laeuft() const { return aktiv; } // a save runs or waits

    // Blocks until every save asked for is done, each result told through fertig on the way. Only
    // for the end of the desktop session, whose manager waits for the answer.
    void abwarten();

    // How long a save waits for the recordings, and how long it gives each encoding of its own.
    void fristenSetzen(std::chrono::milliseconds warten, std::chrono::milliseconds konverter);

Q_SIGNALS:
    // After each save, on the thread of this object; laeuft() already tells whether another follows.
    void fertig(const speicherende &e);

private:
    struct auftrag;
    void starten(std::unique_ptr<auftrag> a);
    void beendet();

    QString konverter;
    fotoform form;
    std::chrono::milliseconds wartefrist{75000};
    std::chrono::milliseconds konverterfrist{60000};
    std::shared_ptr<basis::kindabbruch> abbruch = std::make_shared<basis::kindabbruch>();
    QFutureWatcher<speicherende> waechter;
    bool aktiv = false;
    std::unique_ptr<auftrag> wartend;
    // The pages this run has written, as written: the save after may replace them. Only the
    // saves' thread touches it, one save after the other.
    std::shared_ptr<std::vector<erhalt::journalquelle>> geschrieben = std::make_shared<std::vector<erhalt::journalquelle>>();
    basis::auftragsfaden faden; // the saves' thread, one after the other
};

} // namespace ablauf
