#include "start/konvertersuche.h"

#include "basis/kindprozess.h"
#include "basis/plattform.h"
#include "start/pfadangabe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace start {

basis::ergebnis<int> befehlAusfuehren(const QString &programm, const QStringList &argumente,
                               std::chrono::milliseconds frist)
{
    basis::kindauftrag a;
    a.wer = QStringLiteral("Der Befehl");
    a.programm = programm;
    a.argumente = argumente;
    a.frist = frist;
    return basis::kindprozessAusfuehren(a).alsStatus();
}

suchumgebung echteSuchumgebung()
{
    return {
        basis::plattform::betriebssystem(),
        [](const QString &programm, const QStringList &argumente) {
            return befehlAusfuehren(programm, argumente, std::chrono::seconds(10));
        },
        QCoreApplication::applicationDirPath(),
        pfadangabeOrdner(),
        qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts),
    };
}

// Runs the search command; when it cannot run at all, looks the program up along the search
// path ourselves, so that a missing `which` does not hide an installed converter.
static int suchbefehl(const suchumgebung &u, const QString &befehl, const QString &programm, QString &hinweis)
{
    const basis::ergebnis<int> e = u.befehl(befehl, {programm});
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

    // Windows: the converter the setup program put beside klangmal.exe, then one along the search
    // path, then the one the first-run set-up remembered. Always as a whole path: given a bare
    // name, Windows would look in the working folder first, where anyone who can put a file
    // beside the pictures could plant a program of that name.
    const QString ffmpeg = QStringLiteral("ffmpeg.exe");
    const QString daneben = QDir(u.programmordner).absoluteFilePath(ffmpeg);
    QString gefunden;
    if (!u.programmordner.isEmpty() && QFileInfo(daneben).isFile())
        gefunden = daneben;
    else if (!u.suchpfad.isEmpty())
        gefunden = QStandardPaths::findExecutable(ffmpeg, u.suchpfad);
    if (!gefunden.isEmpty()) {
        fund.konverter = QDir::toNativeSeparators(gefunden);
        fund.suchergebnis = 0;
        return fund;
    }
    const QString angabe = QDir(u.pfadangabeOrdner).absoluteFilePath(pfadangabeName);
    if (!u.pfadangabeOrdner.isEmpty() && QFileInfo::exists(angabe)) {
        const basis::ergebnis<QString> inhalt = pfadangabeLesen(angabe);
        if (inhalt) {
            fund.konverter = *inhalt;
            fund.suchergebnis = 0;
            return fund;
        }
        // Unreadable: counts as no path file, so the set-up asks again and rewrites it.
        fund.hinweis = inhalt.satz();
    }
    fund.suchergebnis = 1;
    return fund;
}

konverterfund ffmpegsuchen()
{
    return ffmpegsuchen(echteSuchumgebung());
}

} // namespace start
