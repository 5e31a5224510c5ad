#pragma once

#include "basis/ergebnis.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

namespace basis {

// One run of a child process: explicit arguments, no shell, one deadline for the whole run, the
// process in a group of its own that is killed whole when the deadline passes, when it writes more
// than it may, or when its owner cancels.
struct kindauftrag
{
    QString wer = QStringLiteral("Das Programm"); // how the sentences name it: "Der Konverter", …
    QString programm;
    QStringList argumente;
    std::optional<QByteArray> eingabe; // written to its standard input, which is then closed; none: empty input
    std::chrono::milliseconds frist{10000};
    qint64 ausgabeGrenze = 64 * 1024; // bytes of standard output it may write
};

class kindabbruch;

// The runner's report of one run: how it ended, with what it wrote. Callers take it as a result:
// its output (alsErgebnis) or, where a status other than 0 is an answer too, its exit status
// (alsStatus); the details serve those that tell the ends apart.
struct kindergebnis
{
    enum class ende { fertig, nichtGestartet, fristAbgelaufen, zuVielAusgabe, abgebrochen, abgestuerzt };
    ende art = ende::nichtGestartet;
    int status = -1;          // the exit status, when art is fertig
    QByteArray ausgabe;       // standard output, at most the bound
    QByteArray fehlerausgabe; // standard error, its first 64 KiB

    bool gelaufen() const { return art == ende::fertig; }
    bool ok() const { return art == ende::fertig && status == 0; }
    // The standard output of a run that ended with status 0, or the failure: a German sentence
    // naming the program and what went wrong, of the kind abgebrochen when its owner ended it.
    ergebnis<QByteArray> alsErgebnis() &&;
    // The exit status of a run that ended, whatever it is, or the failure of one that did not.
    ergebnis<int> alsStatus() const;

private:
    friend kindergebnis kindprozessAusfuehren(const kindauftrag &, kindabbruch *);
    fehlschlag warum() const;
    QString fehlersatz; // what went wrong, set by the runner; empty for status 0
};

namespace plattform {
class prozessgruppe;
}

// Lets the owner of runs on other threads end them: abbrechen() kills every run that uses it at
// once, and every later run does not start.
class kindabbruch
{
public:
    void abbrechen();
    bool abgebrochen() const;

private:
    friend kindergebnis kindprozessAusfuehren(const kindauftrag &, kindabbruch *);
    bool anmelden(plattform::prozessgruppe *g); // false when cancelled already
    bool abmelden(plattform::prozessgruppe *g); // true when cancelled while the run was registered

    mutable std::mutex m;
    bool ab = false;
    std::vector<plattform::prozessgruppe *> laufend;
};

// Runs the process to its end and returns what became of it. Blocks the calling thread, at most
// about `frist`; `abbruch` may end it sooner.
kindergebnis kindprozessAusfuehren(const kindauftrag &auftrag, kindabbruch *abbruch = nullptr);

} // namespace basis
