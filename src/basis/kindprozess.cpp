/*
 * Runs one child process to its end on the calling thread and sorts the outcome into one kind with
 * a German sentence. The runner takes start and run from one deadline, collects both outputs
 * through handlers that fire while it waits, and kills the group on lateness or too much output. A
 * cancelling thread meets it at the mutex-guarded flag and list in kindabbruch: a run registers
 * its group after the start and removes it before the group is destroyed. The kindergebnis methods
 * then turn the report into a value or a failure.
 */
#include "basis/kindprozess.h"

#include "basis/groessentext.h"
#include "basis/plattform.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QProcess>

#include <algorithm>
#include <limits>

namespace basis {

namespace {

constexpr qsizetype fehlerausgabeGrenze = 64 * 1024;

// Once a process is killed, it is gone in a moment; this only guards against a system that hangs.
constexpr int nachDemToeten = 5000;

// QProcess waits without limit on −1, so the remaining time is held between 0 and the largest int.
int rest(const QDeadlineTimer &ablauf)
{
    return int(std::clamp<qint64>(ablauf.remainingTime(), 0, std::numeric_limits<int>::max()));
}

// The last line the process wrote to standard error, for a sentence of ours.
QString letzteZeile(const QByteArray &fehlerausgabe)
{
    // Trimming first keeps a final newline from yielding an empty last line; empty input still
    // splits into one element, so back() is valid.
    const QList<QByteArray> zeilen = fehlerausgabe.trimmed().split('\n');
    return QString::fromLocal8Bit(zeilen.back().trimmed());
}

QString fehlersatzBilden(const kindauftrag &a, const kindergebnis &e, const QString &startfehler)
{
    const QString name = QStringLiteral("%1 „%2“").arg(a.wer, a.programm);
    switch (e.art) {
    case kindergebnis::ende::nichtGestartet:
        return QStringLiteral("%1 lässt sich nicht starten (%2).").arg(name, startfehler);
    case kindergebnis::ende::fristAbgelaufen:
        return QStringLiteral("%1 war nach %2 s nicht fertig und wurde beendet.")
            .arg(name, QLocale(QLocale::German).toString(double(a.frist.count()) / 1000.0));
    case kindergebnis::ende::zuVielAusgabe:
        return QStringLiteral("%1 lieferte mehr als %2 und wurde beendet.").arg(name, groesseText(a.ausgabeGrenze));
    case kindergebnis::ende::abgebrochen:
        return QStringLiteral("%1 wurde abgebrochen.").arg(name);
    case kindergebnis::ende::abgestuerzt:
        return QStringLiteral("%1 ist abgestürzt.").arg(name);
    case kindergebnis::ende::fertig:
        break;
    }
    if (e.status == 0)
        return {};
    const QString zeile = letzteZeile(e.fehlerausgabe);
    if (zeile.isEmpty())
        return QStringLiteral("%1 endete mit dem Status %2.").arg(name).arg(e.status);
    return QStringLiteral("%1 endete mit dem Status %2 (%3).").arg(name).arg(e.status).arg(zeile);
}

} // namespace

void kindabbruch::abbrechen()
{
    // Held during the kills too: abmelden waits for it, so no group is destroyed while beenden
    // runs on it.
    std::lock_guard sperre(m);
    ab = true;
    for (plattform::prozessgruppe *g : laufend)
        g->beenden();
}

bool kindabbruch::abgebrochen() const
{
    std::lock_guard sperre(m);
    return ab;
}

// Test and entry share one lock, so a cancel is either seen here or finds the group in the list.
bool kindabbruch::anmelden(plattform::prozessgruppe *g)
{
    std::lock_guard sperre(m);
    if (ab)
        return false;
    laufend.push_back(g);
    return true;
}

bool kindabbruch::abmelden(plattform::prozessgruppe *g)
{
    std::lock_guard sperre(m);
    std::erase(laufend, g);
    return ab;
}

kindergebnis kindprozessAusfuehren(const kindauftrag &a, kindabbruch *abbruch)
{
    kindergebnis e;
    if (abbruch && abbruch->abgebrochen()) {
        e.art = kindergebnis::ende::abgebrochen;
        e.fehlersatz = fehlersatzBilden(a, e, {});
        return e;
    }
    const QDeadlineTimer ablauf(a.frist);

    QProcess p;
    p.setProgram(a.programm);
    p.setArguments(a.argumente);
    if (!a.eingabe)
        p.setStandardInputFile(QProcess::nullDevice());
    plattform::prozessgruppe gruppe(p);

    // QProcess emits these on this thread while it waits below: whatever arrives is taken at
    // once, so that neither output piles up in its buffers.
    bool zuViel = false;
    QObject::connect(&p, &QProcess::readyReadStandardOutput, [&] {
        const QByteArray neu = p.readAllStandardOutput();
        if (zuViel)
            return;
        // Exactly the bound is allowed: with 65536, byte 65537 ends the run. Later output is still
        // read, but dropped.
        if (e.ausgabe.size() + neu.size() > a.ausgabeGrenze) {
            zuViel = true;
            gruppe.beenden();
            return;
        }
        e.ausgabe += neu;
    });
    QObject::connect(&p, &QProcess::readyReadStandardError, [&] {
        const QByteArray neu = p.readAllStandardError();
        // Once the bound is reached, left(0) adds nothing.
        e.fehlerausgabe += neu.left(fehlerausgabeGrenze - e.fehlerausgabe.size());
    });

    p.start();
    if (!p.waitForStarted(rest(ablauf))) {
        // Taken before kill, which can replace the error text.
        const QString grund = p.errorString();
        if (p.state() != QProcess::NotRunning) { // still starting when the time was up
            p.kill();
            p.waitForFinished(nachDemToeten);
        }
        e.fehlersatz = fehlersatzBilden(a, e, grund);
        return e;
    }
    // The group must know its process before it is registered, since another thread may call
    // beenden from then on.
    gruppe.gestartet(p.processId());
    const bool angemeldet = !abbruch || abbruch->anmelden(&gruppe);
    // Cancelled between the first check and the registration.
    if (!angemeldet)
        gruppe.beenden();

    if (a.eingabe) {
        p.write(*a.eingabe);
        p.closeWriteChannel();
    }
    const bool rechtzeitig = p.waitForFinished(rest(ablauf));
    if (!rechtzeitig) {
        gruppe.beenden();
        p.kill();
        p.waitForFinished(nachDemToeten);
    }
    // Only a registered group is removed; the answer also tells whether a cancel came during the
    // run.
    const bool abgebrochen = !angemeldet || (abbruch && abbruch->abmelden(&gruppe));

    // Tested first, because the runner's own kill would otherwise pass for a crash.
    if (zuViel) {
        e.art = kindergebnis::ende::zuVielAusgabe;
        e.ausgabe.clear();
    } else if (!rechtzeitig) {
        e.art = kindergebnis::ende::fristAbgelaufen;
    } else if (p.exitStatus() != QProcess::NormalExit) {
        // A killed process looks crashed; the flag tells the two apart. A run that ended normally
        // stays fertig despite a late cancel.
        e.art = abgebrochen ? kindergebnis::ende::abgebrochen : kindergebnis::ende::abgestuerzt;
    } else {
        e.art = kindergebnis::ende::fertig;
        e.status = p.exitCode();
    }
    e.fehlersatz = fehlersatzBilden(a, e, {});
    return e;
}

fehlschlag kindergebnis::warum() const
{
    return fehlschlagen(fehlersatz, art == ende::abgebrochen ? fehlschlag::art::abgebrochen : fehlschlag::art::allgemein);
}

ergebnis<QByteArray> kindergebnis::alsErgebnis() &&
{
    if (ok())
        return std::move(ausgabe);
    return warum();
}

// Status 3 is a value here, but a failure in alsErgebnis.
ergebnis<int> kindergebnis::alsStatus() const
{
    if (gelaufen())
        return status;
    return warum();
}

} // namespace basis
