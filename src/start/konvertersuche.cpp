#include "start/konvertersuche.h"

#include "basis/kindprozess.h"
#include "basis/plattform.h"
#include "start/pfadangabe.h"

#include <QDir>
#include <QStandardPaths>

ergebnis<int> befehlAusfuehren(const QString &programm, const QStringList &argumente,
                               std::chrono::milliseconds frist)
{
    kindauftrag a;
    a.wer = QStringLiteral("Der Befehl");
    a.programm = programm;
    a.argumente = argumente;
    a.frist = frist;
    const kindergebnis e = kindprozessAusfuehren(a);
    if (!e.gelaufen())
        return fehlschlagen(e.fehler);
    return e.status;
}

suchumgebung echteSuchumgebung()
{
    return {
        plattform::betriebssystem(),
        [](const QString &programm, const QStringList &argumente) {
            return befehlAusfuehren(programm, argumente, std::chrono::seconds(10));
        },
        QDir::currentPath(),
        qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts),
    };
}

// Runs the search command; when it cannot run at all, looks the program up along the search
// path ourselves, so that a missing `which` does not hide an installed converter.
static int suchbefehl(const suchumgebung &u, const QString &befehl, const QString &programm, QString &hinweis)
{
    const ergebnis<int> e = u.befehl(befehl, {programm});
    if (e)
        return *e;
    const bool gefunden = !u.suchpfad.isEmpty() && !QStandardPaths::findExecutable(programm, u.suchpfad).isEmpty();
    hinweis = e.satz() + QStringLiteral(" „%1“ wurde daher selbst im Suchpfad gesucht und %2.")
                             .arg(programm, gefunden ? QStringLiteral("gefunden") : QStringLiteral("nicht gefunden"));
    return gefunden ? 0 : 1;
}

konverterfund ffmpegsuchen(const suchumgebung &u)
{
    konverterfund fund;
    if (u.betriebssystem != QLatin1String("Windows")) {
        fund.suchergebnis = suchbefehl(u, QStringLiteral("which"), QStringLiteral("ffmpeg"), fund.hinweis);
        return fund;
    }

    int a = suchbefehl(u, QStringLiteral("where"), QStringLiteral("ffmpeg.exe"), fund.hinweis);
    const QDir verzeichnis(u.arbeitsverzeichnis);
    // The names as they are stored, compared case-sensitively even where the file system is not.
    const QStringList eintraege =
        verzeichnis.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (a == 0 && eintraege.contains(QStringLiteral("ffmpeg.exe"), Qt::CaseSensitive))
        fund.konverter = verzeichnis.absoluteFilePath(QStringLiteral("ffmpeg.exe"));
    if (a == 1 && eintraege.contains(pfadangabeName, Qt::CaseSensitive)) {
        const ergebnis<QString> inhalt = pfadangabeLesen(verzeichnis.absoluteFilePath(pfadangabeName));
        if (inhalt) {
            fund.konverter = *inhalt;
            a = 0;
        } else {
            // Unreadable: counts as no path file, so the set-up asks again and rewrites it.
            fund.hinweis = inhalt.satz();
        }
    }
    fund.suchergebnis = a;
    return fund;
}

konverterfund ffmpegsuchen()
{
    return ffmpegsuchen(echteSuchumgebung());
}
