// The whole start of the program, mostly on a real X server (Xvfb): a stand-in `which` alone on PATH
// decides what the search finds, xdotool plays the user. The X cases are skipped without a display.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct lauf
{
    bool ok = false;
    QString aus;
};

lauf xdotool(const QStringList &argumente)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), argumente);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
            QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed()};
}

// The visible windows of a process, waiting up to 10 s for the first.
QStringList fensterVon(qint64 pid)
{
    QElapsedTimer uhr;
    uhr.start();
    while (uhr.elapsed() < 10000) {
        const lauf l = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                QString::number(pid), QStringLiteral("--name"), QStringLiteral(".")});
        if (l.ok && !l.aus.isEmpty())
            return l.aus.split(u'\n');
        QTest::qWait(100);
    }
    return {};
}

bool xServer()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString sockel =
        QStringLiteral("/tmp/.X11-unix/X") + display.section(u':', 1).section(u'.', 0, 0);
    return display.startsWith(u':') && QFileInfo::exists(sockel);
}

} // namespace

class test_start_x11 : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir cwd, pfad;

    // Starts the program in a fresh directory with only a `which` that answers `status` on PATH.
    void starten(QProcess &programm, int status, const QStringList &argumente,
                 const QString &plattform = QStringLiteral("xcb"))
    {
        QFile which(pfad.filePath(QStringLiteral("which")));
        QVERIFY(which.open(QIODevice::WriteOnly | QIODevice::Truncate));
        which.write("#!/bin/sh\nexit " + QByteArray::number(status) + "\n");
        which.close();
        QVERIFY(which.setPermissions(which.permissions() | QFileDevice::ExeOwner));

        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(QStringLiteral("PATH"), pfad.path());
        umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), plattform);
        programm.setProcessEnvironment(umgebung);
        programm.setWorkingDirectory(cwd.path());
        programm.start(QStringLiteral(KLANGMAL_PROGRAMM), argumente);
        QVERIFY(programm.waitForStarted());
    }

    static void beenden(QProcess &programm)
    {
        if (programm.state() != QProcess::NotRunning) {
            programm.kill();
            programm.waitForFinished();
        }
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(cwd.isValid() && pfad.isValid());
        if (!xServer() && QLatin1String(QTest::currentTestFunction()) != QLatin1String("andererStatus"))
            QSKIP("kein X-Server (DISPLAY)");
    }

    // An exit status other than 0 or 1: no window, the program just ends. It would block
    // on the offscreen platform if it opened anything.
    void andererStatus()
    {
        QProcess programm;
        starten(programm, 2, {QStringLiteral("bild.jpg")}, QStringLiteral("offscreen"));
        const bool fertig = programm.waitForFinished(10000);
        beenden(programm);
        QVERIFY(fertig);
        QCOMPARE(programm.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programm.exitCode(), 0);
    }

    // No converter on Linux: one message window and the same text on stderr, then status 1.
    void keinKonverter()
    {
        QProcess programm;
        starten(programm, 1, {QStringLiteral("bild.jpg")});
        const QStringList fenster = fensterVon(programm.processId());
        const QString titel =
            fenster.size() == 1 ? xdotool({QStringLiteral("getwindowname"), fenster.first()}).aus : QString();
        if (fenster.size() == 1) {
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), fenster.first()});
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        }
        const bool fertig = programm.waitForFinished(10000);
        beenden(programm);
        QCOMPARE(fenster.size(), 1);
        QCOMPARE(titel, QStringLiteral("Klangmal"));
        QVERIFY(fertig);
        QCOMPARE(programm.exitCode(), 1);
        const QString fehler = QString::fromLocal8Bit(programm.readAllStandardError());
        QVERIFY2(fehler.contains(QLatin1String("Klangmal braucht das Programm ffmpeg")), qPrintable(fehler));
        QVERIFY2(fehler.contains(QLatin1String("sudo apt install ffmpeg")), qPrintable(fehler));
    }

    // Pictures that cannot be used: one message names each with its reason (also on stderr); the
    // window opens with what remains, or the program ends with status 2 when nothing does. Among
    // them a video of 30 GB (sparse), told from its first bytes, a strip 100000 times as tall as
    // wide and an SVG that declares 100000 × 100000 pixels.
    void unbrauchbareBilder_data()
    {
        QTest::addColumn<bool>("einesBrauchbar");
        QTest::newRow("keines brauchbar") << false;
        QTest::newRow("eines brauchbar") << true;
    }
    void unbrauchbareBilder()
    {
        QFETCH(bool, einesBrauchbar);
        QFile leer(cwd.filePath(QStringLiteral("leer.jpg")));
        QVERIFY(leer.open(QIODevice::WriteOnly));
        leer.close();
        QFile text(cwd.filePath(QStringLiteral("notiz.png")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("kein Bild");
        text.close();
        QFile video(cwd.filePath(QStringLiteral("v.mp4")));
        QVERIFY(video.open(QIODevice::WriteOnly));
        video.write(QByteArray("\0\0\0\x20" "ftypisom\0\0\x02\0" "isomiso2avc1mp41", 32));
        QVERIFY(video.resize(qint64(30) << 30));
        video.close();
        const auto videoWeg = qScopeGuard([&] { QFile::remove(video.fileName()); });
        QImage streifen(1, 100000, QImage::Format_Grayscale8);
        streifen.fill(Qt::gray);
        QVERIFY(streifen.save(cwd.filePath(QStringLiteral("streifen.png"))));
        QFile svg(cwd.filePath(QStringLiteral("riesig.svg")));
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\">"
                  "<rect width=\"100%\" height=\"100%\" fill=\"red\"/></svg>");
        svg.close();
        QStringList argumente{QStringLiteral("fehlt.jpg"), QStringLiteral("leer.jpg"), QStringLiteral("notiz.png"),
                              QStringLiteral("v.mp4"), QStringLiteral("streifen.png"), QStringLiteral("riesig.svg")};
        if (einesBrauchbar) {
            QImage bild(80, 60, QImage::Format_RGB32);
            bild.fill(Qt::darkGreen);
            QVERIFY(bild.save(cwd.filePath(QStringLiteral("gut.png"))));
            argumente.insert(1, QStringLiteral("gut.png"));
        }

        QProcess programm;
        starten(programm, 0, argumente);
        const QStringList meldung = fensterVon(programm.processId());
        if (meldung.size() == 1) {
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), meldung.first()});
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        }
        lauf geometrie;
        if (einesBrauchbar) {
            QElapsedTimer uhr;
            uhr.start();
            while (!geometrie.aus.contains(QLatin1String("Geometry: 1344x756")) && uhr.elapsed() < 10000) {
                QTest::qWait(100);
                const lauf fenster = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                              QString::number(programm.processId()), QStringLiteral("--name"), QStringLiteral("^Klangmal$")});
                if (fenster.ok && !fenster.aus.contains(u'\n'))
                    geometrie = xdotool({QStringLiteral("getwindowgeometry"), fenster.aus});
            }
        }
        const bool laeuftNoch = programm.state() == QProcess::Running;
        const bool fertig = einesBrauchbar || programm.waitForFinished(10000);
        beenden(programm);
        const QString fehler = QString::fromUtf8(programm.readAllStandardError());
        QCOMPARE(meldung.size(), 1);
        for (const QString &datei : {QStringLiteral("fehlt.jpg: Die Datei gibt es nicht."), QStringLiteral("leer.jpg: Die Datei ist leer."),
                                     QStringLiteral("notiz.png: Die Datei ist kein lesbares Bild."),
                                     QStringLiteral("v.mp4: Die Datei ist kein lesbares Bild."),
                                     QStringLiteral("streifen.png: Das Bild ist 1 Pixel breit und 100000 Pixel hoch"),
                                     QStringLiteral("riesig.svg: Das Bild gibt eine Größe von 100000 × 100000 Pixeln an")})
            QVERIFY2(fehler.contains(datei), qPrintable(fehler));
        QVERIFY2(!fehler.contains(QLatin1String("gut.png")), qPrintable(fehler));
        if (einesBrauchbar) {
            QVERIFY(laeuftNoch);
            QVERIFY2(geometrie.aus.contains(QLatin1String("Geometry: 1344x756")), qPrintable(geometrie.aus));
        } else {
            QVERIFY(fertig);
            QCOMPARE(programm.exitCode(), 2);
        }
    }

    // Converter found, no picture: the instruction window, fixed at 640 × 480.
    void anleitung()
    {
        QProcess programm;
        starten(programm, 0, {});
        const QStringList fenster = fensterVon(programm.processId());
        lauf geometrie;
        QElapsedTimer uhr;
        uhr.start();
        while (fenster.size() == 1 && !geometrie.aus.contains(QLatin1String("640x480")) && uhr.elapsed() < 5000) {
            geometrie = xdotool({QStringLiteral("getwindowgeometry"), fenster.first()});
            QTest::qWait(100);
        }
        const bool laeuftNoch = programm.state() == QProcess::Running;
        beenden(programm);
        QCOMPARE(fenster.size(), 1);
        QVERIFY(laeuftNoch);
        QVERIFY2(geometrie.aus.contains(QLatin1String("Geometry: 640x480")), qPrintable(geometrie.aus));
    }
};

QTEST_GUILESS_MAIN(test_start_x11)
#include "test_start_x11.moc"
