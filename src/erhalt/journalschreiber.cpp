#include "erhalt/journalschreiber.h"

#include "basis/meldung.h"
#include "basis/plattform.h"
#include "ton/klang.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>


namespace {

// What is written must survive a power cut: the data, and the folder entry of a new file.
bool aufDiePlatte(QFile &f)
{
    return f.flush() && plattform::datenAufDiePlatte(f.handle());
}

} // namespace

journalschreiber::journalschreiber(const QString &ordner, std::vector<journalquelle> quellen)
    : kopfquellen(std::move(quellen))
{
    QDir().mkpath(ordner);
    const QString name = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(QDateTime::currentMSecsSinceEpoch());
    datei = QDir(ordner).filePath(name + QStringLiteral(".journal"));
    sperre = std::make_unique<QLockFile>(QDir(ordner).filePath(name + QStringLiteral(".lock")));
    // Only a dead process releases it: a session may run for hours.
    sperre->setStaleLockTime(0);
    if (!sperre->tryLock(0))
        scheitern(QStringLiteral("Die Sperre der Wiederherstellungsdatei ließ sich nicht anlegen."));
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

void journalschreiber::aufnahme(journalpunkt ort, std::shared_ptr<const QByteArray> dataurl, std::shared_ptr<const klang> ton)
{
    faden.auftrag([this, p = std::move(ort), dataurl = std::move(dataurl), ton = std::move(ton)]() mutable {
        if (dataurl) {
            const qsizetype komma = dataurl->indexOf(',');
            p.mp3 = QByteArray::fromBase64(dataurl->mid(komma + 1));
        } else if (ton) {
            p.pcm = QByteArray(reinterpret_cast<const char *>(ton->samples.data()),
                               qsizetype(ton->samples.size() * sizeof(qint16)));
        }
        anhaengen(journalsatz::punkt(p));
    });
}

void journalschreiber::altesEntfernen(QString pfad, std::shared_ptr<QLockFile> sperre)
{
    faden.auftrag([this, pfad = std::move(pfad), sperre = std::move(sperre)]() mutable {
        if (!fehler().isEmpty())
            return;
        QFile::remove(pfad);
        plattform::ordnerAufDiePlatte(QFileInfo(pfad).absolutePath());
        sperre.reset();
    });
}

void journalschreiber::beimScheitern(std::function<void(const QString &)> f)
{
    std::lock_guard l(m);
    scheiternMelden = std::move(f);
}

void journalschreiber::entfernt(quint64 kennung)
{
    faden.auftrag([this, kennung] { anhaengen(journalsatz::entfernt(kennung)); });
}

void journalschreiber::neuBeginnen(std::vector<journalquelle> quellen)
{
    faden.auftrag([this, quellen = std::move(quellen)]() mutable {
        schliessen();
        QFile::remove(datei);
        kopfquellen = std::move(quellen);
    });
}

void journalschreiber::verwerfen()
{
    faden.auftrag([this] {
        schliessen();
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
    if (!offen) {
        // The first record of this journal: the file begins with where the photos came from.
        auto f = std::make_unique<QFile>(datei);
        if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            scheitern(f->errorString());
            return;
        }
        const QByteArray anfang = journalsatz::anfang() + journalsatz::kopf(kopfquellen);
        if (f->write(anfang) != anfang.size() || !aufDiePlatte(*f)) {
            scheitern(f->errorString());
            return;
        }
        plattform::ordnerAufDiePlatte(QFileInfo(datei).absolutePath());
        offen = std::move(f);
    }
    if (offen->write(satz) != satz.size() || !aufDiePlatte(*offen))
        scheitern(offen->errorString());
}

void journalschreiber::schliessen()
{
    if (offen)
        offen->close();
    offen.reset();
}

void journalschreiber::scheitern(const QString &warum)
{
    std::function<void(const QString &)> melden;
    {
        std::lock_guard l(m);
        if (!ersterFehler.isEmpty())
            return;
        ersterFehler = QStringLiteral("Die Wiederherstellungsdatei „%1“ ließ sich nicht schreiben (%2). "
                                      "Speichern Sie Ihre Kommentare bald mit s.")
                           .arg(QDir::toNativeSeparators(datei), warum);
        melden = scheiternMelden;
    }
    fehlerMelden(ersterFehler);
    if (melden)
        melden(ersterFehler);
}
