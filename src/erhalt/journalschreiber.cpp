#include "erhalt/journalschreiber.h"

#include "basis/dateifehler.h"
#include "basis/festschreiben.h"
#include "basis/meldung.h"
#include "basis/plattform.h"
#include "basis/sperre.h"
#include "ton/klang.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace erhalt {

namespace {

// What is written must survive a power cut: the data, and the folder entry of a new file.
bool aufDiePlatte(QFile &f)
{
    return f.flush() && basis::plattform::datenAufDiePlatte(f.handle());
}

// Why nothing can be written in `ordner`, in words the user can act on.
QString ordnerUrsache(const QString &ordner)
{
    const QFileInfo info(ordner);
    if (info.exists() && !info.isDir())
        return QStringLiteral("an seiner Stelle liegt eine Datei");
    if (!info.exists())
        return QStringLiteral("er lässt sich nicht anlegen");
    // The system's own reason: a small file tried where the journal would go.
    QFile probe(QDir(ordner).filePath(QStringLiteral(".klangmal-probe")));
    QString warum;
    if (!probe.open(QIODevice::WriteOnly) || probe.write("x", 1) != 1 || !probe.flush())
        warum = basis::dateifehlerText(probe);
    probe.close();
    probe.remove();
    return warum.isEmpty() ? QStringLiteral("Klangmal darf dort nicht schreiben") : warum;
}

// The record of a recording: its MP3, or, when the encoding failed, its normalised samples.
QByteArray aufnahmesatz(journalaufnahme a)
{
    if (!a.mp3.isEmpty()) {
        a.ort.mp3 = std::move(a.mp3);
    } else if (a.ton) {
        a.ort.pcm = QByteArray(reinterpret_cast<const char *>(a.ton->samples.data()),
                               qsizetype(a.ton->samples.size() * sizeof(qint16)));
    }
    return journalsatz::punkt(a.ort);
}

} // namespace

journalschreiber::journalschreiber(const QString &ordner, std::vector<journalquelle> quellen)
    : kopfquellen(std::move(quellen))
{
    QDir().mkpath(ordner);
    const QString name = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(QDateTime::currentMSecsSinceEpoch());
    datei = QDir(ordner).filePath(name + QStringLiteral(".journal"));
    sperrdatei = QDir(ordner).filePath(name + QStringLiteral(".lock"));
    sperre = std::make_unique<QLockFile>(sperrdatei);
    // Only a dead process releases it: a session may run for hours.
    sperre->setStaleLockTime(0);
    if (!sperre->tryLock(0)) {
        sperre.reset();
        ohneSperre = QStringLiteral("Die Wiederherstellung ist ausgeschaltet: Im Ordner „%1“ lässt sich keine Wiederherstellungsdatei anlegen (%2). "
                                    "Speichern Sie Ihre Kommentare bald mit s, sonst gehen sie bei einem Absturz verloren.")
                         .arg(QDir::toNativeSeparators(ordner), ordnerUrsache(ordner));
        return;
    }
    // A lock that another computer sees refreshed is a session that lives.
    faden.imTakt(basis::sperre::auffrischIntervall, [this] { basis::sperre::auffrischen(sperrdatei); });
}

journalschreiber::~journalschreiber()
{
    faden.beenden();
    schliessen();
}

void journalschreiber::punkt(journalpunkt p)
{
    faden.auftrag([this, p = std::move(p)] { anhaengen(journalsatz::punkt(p)); });
}

void journalschreiber::aufnahme(journalpunkt ort, QByteArray mp3, std::shared_ptr<const ton::klang> ton)
{
    faden.auftrag([this, a = journalaufnahme{std::move(ort), std::move(mp3), std::move(ton)}]() mutable {
        anhaengen(aufnahmesatz(std::move(a)));
    });
}

void journalschreiber::altesErsetzen(verwaistesjournal alt)
{
    faden.auftrag([this, alt = std::move(alt)]() mutable {
        if (fehler().isEmpty()) // else the old journal still holds what this one could not
            altesJournalErsetzen(alt);
    });
}

void journalschreiber::entfernt(quint64 kennung)
{
    faden.auftrag([this, kennung] { anhaengen(journalsatz::entfernt(kennung)); });
}

void journalschreiber::zurueck(quint64 kennung)
{
    faden.auftrag([this, kennung] { anhaengen(journalsatz::zurueck(kennung)); });
}

void journalschreiber::quellsumme(int quelle, quint64 summe)
{
    faden.auftrag([this, quelle, summe] {
        // Before the first record it goes into the sources written with it.
        if (!offen && quelle >= 0 && std::size_t(quelle) < kopfquellen.size())
            kopfquellen[std::size_t(quelle)].pruefsumme = summe;
        else if (offen)
            anhaengen(journalsatz::quellsumme(quelle, summe));
    });
}

void journalschreiber::seite(journalseite s)
{
    faden.auftrag([this, s = std::move(s)] { anhaengen(journalsatz::seite(s)); });
}

void journalschreiber::neuBeginnen(std::vector<journalquelle> quellen)
{
    faden.auftrag([this, quellen = std::move(quellen)]() mutable {
        schliessen();
        QFile::remove(datei);
        kopfquellen = std::move(quellen);
        verworfen = false;
    });
}

void journalschreiber::neuSchreiben(std::vector<journalquelle> quellen, std::vector<journalseite> seiten,
                                     std::vector<quint64> entfernt, std::vector<journalaufnahme> aufnahmen)
{
    faden.auftrag([this, quellen = std::move(quellen), seiten = std::move(seiten), entfernt = std::move(entfernt),
                   aufnahmen = std::move(aufnahmen)]() mutable {
        kopfquellen = std::move(quellen);
        if (verworfen || !offen) {
            // Nothing written yet: the records follow as usual, behind the new sources.
            for (const journalseite &s : seiten)
                anhaengen(journalsatz::seite(s));
            for (quint64 e : entfernt)
                anhaengen(journalsatz::entfernt(e));
            for (journalaufnahme &a : aufnahmen)
                anhaengen(aufnahmesatz(std::move(a)));
            return;
        }
        const QByteArray kopf = journalsatz::kopf(kopfquellen);
        QByteArray alles = journalsatz::anfang() + kopf + kopf;
        for (const journalseite &s : seiten)
            alles += journalsatz::seite(s);
        for (quint64 e : entfernt)
            alles += journalsatz::entfernt(e);
        for (journalaufnahme &a : aufnahmen)
            alles += aufnahmesatz(std::move(a));
        // The old file holds the work until the new one is whole on the disk. It is closed first:
        // Windows replaces no file that is open.
        QSaveFile neu(datei);
        const bool geschrieben = neu.open(QIODevice::WriteOnly) && neu.write(alles) == alles.size();
        schliessen();
        if (!geschrieben || !basis::festschreiben(neu))
            scheitern(basis::dateifehlerText(neu)); // the old file stays, and takes what follows
        else
            basis::plattform::ordnerAufDiePlatte(QFileInfo(datei).absolutePath());
        auto f = std::make_unique<QFile>(datei);
        if (!f->open(QIODevice::WriteOnly | QIODevice::Append)) {
            scheitern(basis::dateifehlerText(*f));
            return;
        }
        offen = std::move(f);
    });
}

void journalschreiber::verwerfen()
{
    faden.auftrag([this] {
        schliessen();
        verworfen = true;
        QFile::remove(datei);
    });
}

void journalschreiber::abwarten()
{
    faden.abwarten();
}

QString journalschreiber::fehler() const
{
    std::lock_guard l(m);
    return ersterFehler;
}

void journalschreiber::anhaengen(const QByteArray &satz)
{
    if (verworfen)
        return;
    if (!sperre) {
        scheitern(ohneSperre);
        return;
    }
    if (!offen) {
        // The first record of this journal: the file begins with where the photos came from,
        // twice, so that one damaged byte there does not take every point with it.
        auto f = std::make_unique<QFile>(datei);
        if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            scheitern(basis::dateifehlerText(*f));
            return;
        }
        const QByteArray kopf = journalsatz::kopf(kopfquellen);
        const QByteArray anfang = journalsatz::anfang() + kopf + kopf;
        if (f->write(anfang) != anfang.size() || !aufDiePlatte(*f)) {
            scheitern(basis::dateifehlerText(*f));
            return;
        }
        basis::plattform::ordnerAufDiePlatte(QFileInfo(datei).absolutePath());
        offen = std::move(f);
    }
    if (offen->write(satz) != satz.size() || !aufDiePlatte(*offen))
        scheitern(basis::dateifehlerText(*offen));
}

void journalschreiber::schliessen()
{
    if (offen)
        offen->close();
    offen.reset();
}

void journalschreiber::scheitern(const QString &warum)
{
    QString satz;
    {
        std::lock_guard l(m);
        if (!ersterFehler.isEmpty())
            return;
        ersterFehler = warum == ohneSperre && !ohneSperre.isEmpty()
                           ? ohneSperre
                           : QStringLiteral("Die Wiederherstellungsdatei „%1“ ließ sich nicht schreiben: %2. "
                                            "Speichern Sie Ihre Kommentare bald mit s.")
                                 .arg(QDir::toNativeSeparators(datei), warum);
        satz = ersterFehler;
    }
    basis::fehlerMelden(satz);
    Q_EMIT gescheitert(satz);
}

} // namespace erhalt
