#include "ton/konverter.h"

#include "ton/klang.h"

#include <QDeadlineTimer>
#include <QProcess>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

kodierergebnis alsMp3(const klang &ton, const QString &konverter, std::chrono::milliseconds frist)
{
    if (ton.samples.empty())
        return {{}, QStringLiteral("Eine leere Aufnahme ergibt keine MP3-Datei.")};
    const QString programm = konverter.isEmpty() ? QStringLiteral("ffmpeg") : konverter;
    const QDeadlineTimer ablauf(frist);

    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setProgram(programm);
#ifdef Q_OS_UNIX
    // A group of its own, so that a converter that hangs is killed with every process it started.
    p.setChildProcessModifier([] { setpgid(0, 0); });
#endif
    // Only the input's format and the output format: every encoder setting stays the converter's.
    p.setArguments({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                    QStringLiteral("-f"), QStringLiteral("s16le"),
                    QStringLiteral("-ar"), QString::number(abtastrate),
                    QStringLiteral("-ac"), QStringLiteral("1"),
                    QStringLiteral("-i"), QStringLiteral("pipe:0"),
                    QStringLiteral("-f"), QStringLiteral("mp3"), QStringLiteral("pipe:1")});
    p.start();
    if (!p.waitForStarted(int(ablauf.remainingTime())))
        return {{}, QStringLiteral("Der Konverter „%1“ lässt sich nicht starten (%2).").arg(programm, p.errorString())};

    // The process writes the samples while it reads the MP3, so neither pipe can fill up and block.
    p.write(reinterpret_cast<const char *>(ton.samples.data()), qint64(ton.samples.size() * sizeof(qint16)));
    p.closeWriteChannel();
    if (!p.waitForFinished(int(ablauf.remainingTime()))) {
#ifdef Q_OS_UNIX
        ::kill(-pid_t(p.processId()), SIGKILL);
#endif
        p.kill();
        p.waitForFinished(-1);
        return {{}, QStringLiteral("Der Konverter „%1“ wurde nach %2 s ohne Ergebnis beendet.")
                        .arg(programm).arg(double(frist.count()) / 1000.0)};
    }
    if (p.exitStatus() != QProcess::NormalExit)
        return {{}, QStringLiteral("Der Konverter „%1“ ist abgestürzt.").arg(programm)};
    if (p.exitCode() != 0)
        return {{}, QStringLiteral("Der Konverter „%1“ endete mit dem Status %2.").arg(programm).arg(p.exitCode())};
    QByteArray mp3 = p.readAllStandardOutput();
    if (mp3.isEmpty())
        return {{}, QStringLiteral("Der Konverter „%1“ lieferte keine Daten.").arg(programm)};
    return {std::move(mp3), {}};
}

QByteArray mp3DataUrl(const QByteArray &mp3)
{
    return QByteArrayLiteral("data:audio/mp3;base64,") + mp3.toBase64();
}
