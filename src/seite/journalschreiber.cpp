/*
 * Keeps a journal file on disk through a queue of jobs that a single thread works off in order.
 * The calls that change the journal just queue a job and return; the job then appends to the file,
 * deletes it or sets the sources for a new one, so offen and kopfquellen need no lock while the
 * thread runs. The mutex guards the queue, the two flags and the first error.
 */
#include "seite/journalschreiber.h"

#include "basis/meldung.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// What is written must survive a power cut: the data, and the folder entry of a new file.
bool aufDiePlatte(QFile &f)
{
    // flush hands QFile's own buffer to the system; without it fdatasync would sync a file that
    // still lacks those bytes.
    if (!f.flush())
        return false;
#ifdef Q_OS_UNIX
    return ::fdatasync(f.handle()) == 0;
#else
    return true;
#endif
}

void ordnerAufDiePlatte(const QString &ordner)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(ordner);
#endif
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
    faden = std::thread([this] { arbeiten(); });
}

journalschreiber::~journalschreiber()
{
    {
        // Set under the mutex, or the thread could test its condition, miss the notification and
        // sleep on, and join would not return.
        std::lock_guard l(m);
        aufhoeren = true;
    }
    cv.notify_all();
    faden.join();
    schliessen();
}

void journalschreiber::auftrag(std::function<void()> a)
{
    {
        std::lock_guard l(m);
        warteschlange.push_back(std::move(a));
    }
    cv.notify_all();
}

void journalschreiber::punkt(journalpunkt p)
{
    auftrag([this, p = std::move(p)] { anhaengen(journalsatz::punkt(p)); });
}

void journalschreiber::entfernt(quint64 kennung)
{
    auftrag([this, kennung] { anhaengen(journalsatz::entfernt(kennung)); });
}

void journalschreiber::neuBeginnen(std::vector<journalquelle> quellen)
{
    // Queued like a record, so records handed over earlier still go to the old file, and the next
    // one after it opens a new file with the new sources.
    auftrag([this, quellen = std::move(quellen)]() mutable {
        schliessen();
        QFile::remove(datei);
        kopfquellen = std::move(quellen);
    });
}

void journalschreiber::verwerfen()
{
    auftrag([this] {
        schliessen();
        QFile::remove(datei);
    });
}

void journalschreiber::abwarten()
{
    std::unique_lock l(m);
    // A job leaves the queue before it runs, so an empty queue alone would not mean that the last
    // record has been dealt with.
    cv.wait(l, [this] { return warteschlange.empty() && !beschaeftigt; });
}

QString journalschreiber::fehler() const
{
    std::lock_guard l(m);
    return ersterFehler;
}

void journalschreiber::arbeiten()
{
    std::unique_lock l(m);
    for (;;) {
        cv.wait(l, [this] { return aufhoeren || !warteschlange.empty(); });
        if (warteschlange.empty())
            return; // aufhoeren, and everything written
        std::function<void()> a = std::move(warteschlange.front());
        warteschlange.pop_front();
        beschaeftigt = true;
        // The job runs unlocked so that other threads can go on queueing, and because scheitern
        // locks the same mutex.
        l.unlock();
        a();
        l.lock();
        beschaeftigt = false;
        cv.notify_all();
    }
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
        ordnerAufDiePlatte(QFileInfo(datei).absolutePath());
        // Set once the head has been written and synced, so a failed start leaves offen empty and
        // the next record begins the file again.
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
    std::lock_guard l(m);
    // Later failures are dropped: the first is kept for fehler() and reported once.
    if (!ersterFehler.isEmpty())
        return;
    ersterFehler = QStringLiteral("Die Wiederherstellungsdatei „%1“ ließ sich nicht schreiben (%2). "
                                  "Speichern Sie Ihre Kommentare bald mit s.")
                       .arg(QDir::toNativeSeparators(datei), warum);
    fehlerMelden(ersterFehler);
}
