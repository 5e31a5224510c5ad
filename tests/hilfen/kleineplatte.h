#pragma once

// A file system of a few kilobytes of the test's own (a tmpfs), mounted for the object's life, so
// that a full disk can be tried without filling the machine's. Mounting needs root, as
// scripts/test runs; elsewhere the test is skipped.

#include "dienste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class kleineplatte
{
public:
    explicit kleineplatte(qint64 bytes = 256 << 10)
    {
        if (!ordner.isValid())
            return;
        QProcess p;
        p.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=%1,mode=0700").arg(bytes), QStringLiteral("klangmal-test"), ordner.path()});
        ok = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        grund = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    }
    ~kleineplatte()
    {
        if (ok)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), ordner.path()});
    }
    kleineplatte(const kleineplatte &) = delete;
    kleineplatte &operator=(const kleineplatte &) = delete;

    QString pfad() const { return ordner.path(); }
    QString pfad(const QString &name) const { return ordner.filePath(name); }

    // Takes every byte left; true when the disk is full afterwards.
    bool fuellen()
    {
        QFile f(ordner.filePath(QStringLiteral("voll-%1").arg(fuellungen++)));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return true; // not even a new file fits
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size()) {
        }
        // The last bytes, fewer than a block.
        while (f.write(block.constData(), 1) == 1) {
        }
        return true;
    }

    bool ok = false;
    QString grund;

private:
    QTemporaryDir ordner;
    int fuellungen = 0;
};

#define PLATTE_NOETIG(platte) \
    DIENST_NOETIG((platte).ok, QStringLiteral("Kein eigenes tmpfs (mount braucht root): ") + (platte).grund)
