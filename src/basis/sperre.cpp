#include "basis/sperre.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

namespace basis {

namespace sperre {

stand uebernehmen(const QString &pfad, std::shared_ptr<QLockFile> &ergebnis, bool andereRechner)
{
    auto s = std::make_shared<QLockFile>(pfad);
    // Only a dead process releases it: a session may run for hours.
    s->setStaleLockTime(0);
    if (s->tryLock(0)) {
        ergebnis = std::move(s);
        return stand::genommen;
    }
    if (s->error() != QLockFile::LockFailedError)
        return stand::unmoeglich;
    // On this computer the holder's own lock on the file tells whether it lives, whatever the file
    // says: removeStaleLockFile takes that lock first, and a process that still holds it keeps it.
    // (QLockFile gives up on a lock whose process is gone when it cannot write its helper lock, as
    // on a full disk.) For another computer that lock may not reach us: there the age decides.
    const qint64 alter = QFileInfo(pfad).lastModified().msecsTo(QDateTime::currentDateTime());
    qint64 pid = 0;
    QString rechner, programm;
    bool verlassen = true;
    if (!s->getLockInfo(&pid, &rechner, &programm))
        // An age below zero (a clock set back since, as after a power cut) tells nothing: the
        // lock counts as old enough, or the work would wait for the clock to catch up.
        verlassen = alter < 0 || alter > std::chrono::milliseconds(unlesbarNach).count();
    else if (!rechner.isEmpty() && rechner != QSysInfo::machineHostName())
        verlassen = andereRechner && alter > std::chrono::milliseconds(verlassenNach).count();
    if (!verlassen || !s->removeStaleLockFile())
        return stand::gehalten;
    if (s->tryLock(0)) {
        ergebnis = std::move(s);
        return stand::genommen;
    }
    return s->error() == QLockFile::LockFailedError ? stand::gehalten : stand::unmoeglich;
}

void auffrischen(const QString &pfad)
{
    QFile f(pfad);
    if (f.open(QIODevice::ReadOnly))
        f.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

} // namespace sperre

} // namespace basis
