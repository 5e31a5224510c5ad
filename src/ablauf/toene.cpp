/*
 * Gathers one MP3 per point for a page about to be saved, together with the German notice on what
 * is absent. toeneBeschaffen goes through the points in order and takes the cheapest source that
 * exists: the worker's finished MP3, then its sound encoded now, then the encoded result of
 * stille. Unfinished recordings are passed over, while a failed encoding ends the whole call with
 * an error.
 */
#include "ablauf/toene.h"

#include "ton/aufnahme.h"
#include "ton/konverter.h"

#include <QStringList>

namespace ablauf {

ton::klang stille()
{
    ton::klang k;
    // Integer division: a rate of 48000 would give 12000 zero samples.
    k.samples.assign(std::size_t(ton::abtastrate / 4), 0);
    return k;
}

basis::ergebnis<seitentoene> toeneBeschaffen(const std::vector<ton::aufnahmestand> &toene, const std::vector<QString> &namen,
                                      const QString &konverter, std::chrono::milliseconds frist, basis::kindabbruch *abbruch)
{
    seitentoene e;
    e.mp3s.reserve(toene.size());
    QByteArray still; // encoded once per save, shared by every silent point
    QStringList stumm;
    QStringList unfertig;

    for (std::size_t i = 0; i < toene.size(); ++i) {
        const ton::aufnahmestand &t = toene[i];
        const QString name = i < namen.size() ? namen[i] : QStringLiteral("Punkt %1").arg(i + 1);
        // Tested before the MP3 and the sound, so nothing partial is taken. The empty entry keeps
        // mp3s[i] belonging to toene[i]; ausgelassen tells it apart from a real recording.
        if (!t.fertig) {
            e.mp3s.emplace_back();
            e.ausgelassen.push_back(i);
            unfertig << name;
            continue;
        }
        if (!t.mp3.isEmpty()) {
            e.mp3s.push_back(t.mp3);
            continue;
        }
        if (t.ton && !t.ton->samples.empty()) {
            // A sound that exists but cannot be encoded is never replaced by silence; the save
            // fails and names the point.
            const basis::ergebnis<QByteArray> k = ton::alsMp3(*t.ton, konverter, frist, abbruch);
            if (!k)
                return basis::fehlschlagen(QStringLiteral("Die Aufnahme von %1 ließ sich nicht in MP3 umwandeln: %2 Die Seite wurde nicht gespeichert.")
                                        .arg(name, k.satz()),
                                    k.art());
            e.mp3s.push_back(*k);
            continue;
        }
        // Encoded at the first silent point only, so a page without one does not need the
        // converter for it.
        if (still.isEmpty()) {
            const basis::ergebnis<QByteArray> k = ton::alsMp3(stille(), konverter, frist, abbruch);
            if (!k)
                return basis::fehlschlagen(QStringLiteral("Für %1 gibt es keine Aufnahme, und eine stille Ersatzaufnahme ließ sich nicht erzeugen: %2 Die Seite wurde nicht gespeichert.")
                                        .arg(name, k.satz()),
                                    k.art());
            still = *k;
        }
        e.mp3s.push_back(still);
        stumm << name;
    }

    if (stumm.size() == 1)
        e.hinweis = QStringLiteral("Für %1 gab es keine Aufnahme; er wurde mit einer stillen Aufnahme gespeichert.").arg(stumm.front());
    else if (stumm.size() > 1)
        e.hinweis = QStringLiteral("Für diese Punkte gab es keine Aufnahme; sie wurden mit einer stillen Aufnahme gespeichert: %1.")
                        .arg(stumm.join(QStringLiteral(", ")));
    QString fehlt;
    if (unfertig.size() == 1)
        fehlt = QStringLiteral("Die Aufnahme von %1 ist noch nicht fertig; die Seite wurde ohne diesen Punkt gespeichert. "
                               "Er bleibt im Fenster und wird beim nächsten Speichern mitgenommen.")
                    .arg(unfertig.front());
    else if (unfertig.size() > 1)
        fehlt = QStringLiteral("Diese Aufnahmen sind noch nicht fertig; die Seite wurde ohne ihre Punkte gespeichert, die im "
                               "Fenster bleiben und beim nächsten Speichern mitgenommen werden: %1.")
                    .arg(unfertig.join(QStringLiteral(", ")));
    // The notice on left-out points comes first. With point 1 unfinished and point 2 silent,
    // ausgelassen is {0} and both sentences follow each other, separated by a space.
    if (!fehlt.isEmpty())
        e.hinweis = e.hinweis.isEmpty() ? fehlt : fehlt + u' ' + e.hinweis;
    return e;
}

} // namespace ablauf
