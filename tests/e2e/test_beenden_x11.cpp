// Ending the real program on the X display (scripts/dienste.sh: xvfb_starten) in the states where
// something still runs: a comment key held, recordings being encoded by a converter that hangs,
// a sound server that accepts and never answers. Closed as a window manager closes a window, or
// asked to end with SIGTERM or SIGINT, it ends within seconds, and no converter outlives it.
#include "xprogramm.h"
#include "datei.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>


#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

using namespace xprogramm;

namespace {

// Listens on the loopback and never accepts: the kernel completes a connection, nobody talks.
class stummerServer
{
public:
    stummerServer()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && listen(fd, 64) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n) == 0)
            adresse = "tcp:127.0.0.1:" + QByteArray::number(ntohs(a.sin_port));
    }
    ~stummerServer()
    {
        if (fd >= 0)
            close(fd);
    }
    QByteArray adresse;

private:
    int fd = -1;
};

enum class zustand { tasteGehalten, kodierungenLaufen, speichernHaengt, stummerTonserver };
enum class ende { schliessen, sigterm, sigint };

} // namespace

Q_DECLARE_METATYPE(zustand)
Q_DECLARE_METATYPE(ende)

class test_beenden_x11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // A test that failed during a hold must not leave Ctrl down on the shared display.
        xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")});
    }

    void beenden_data()
    {
        QTest::addColumn<zustand>("vorher");
        QTest::addColumn<ende>("wie");
        QTest::addColumn<int>("status");
        QTest::newRow("Strg gehalten, geschlossen") << zustand::tasteGehalten << ende::schliessen << 0;
        QTest::newRow("Kodierungen hängen, geschlossen") << zustand::kodierungenLaufen << ende::schliessen << 0;
        QTest::newRow("Kodierungen hängen, SIGTERM") << zustand::kodierungenLaufen << ende::sigterm << 128 + SIGTERM;
        QTest::newRow("Kodierungen hängen, SIGINT") << zustand::kodierungenLaufen << ende::sigint << 128 + SIGINT;
        QTest::newRow("Kodierungen hängen, s, SIGTERM") << zustand::speichernHaengt << ende::sigterm << 128 + SIGTERM;
        QTest::newRow("stummer Tonserver, gespeichert, geschlossen") << zustand::stummerTonserver << ende::schliessen << 0;
    }
    void beenden()
    {
        QFETCH(zustand, vorher);
        QFETCH(ende, wie);
        QFETCH(int, status);
        DIENST_NOETIG(QGuiApplication::platformName() == u"xcb",
                      QStringLiteral("Kein X-Display unter DISPLAY=\"%1\" (scripts/dienste.sh: xvfb_starten)")
                          .arg(qEnvironmentVariable("DISPLAY")));
        stummerServer server;
        if (vorher == zustand::stummerTonserver) {
            QVERIFY(!server.adresse.isEmpty());
        } else {
            const ergebnis senken = ausfuehren(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
            DIENST_NOETIG(senken.ok && senken.aus.contains("klangmal_null"),
                          QStringLiteral("Keine PulseAudio-Senke klangmal_null (scripts/dienste.sh: audio_starten) ") + senken.fehler);
        }

        QTemporaryDir ordner;
        QVERIFY(fotoSchreiben(ordner));

        // A converter on PATH before the real one: it notes its own process and the one it starts,
        // and both hang.
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        const QString pids = ordner.filePath(QStringLiteral("pids"));
        const bool konverterHaengt = vorher == zustand::kodierungenLaufen || vorher == zustand::speichernHaengt;
        if (konverterHaengt) {
            QVERIFY(QDir(ordner.path()).mkdir(QStringLiteral("bin")));
            QFile konverter(ordner.filePath(QStringLiteral("bin/ffmpeg")));
            QVERIFY(konverter.open(QIODevice::WriteOnly));
            konverter.write("#!/bin/sh\nsleep 300 &\necho $! >>'" + pids.toUtf8() + "'\necho $$ >>'" + pids.toUtf8() + "'\nwait\n");
            konverter.close();
            QVERIFY(konverter.setPermissions(konverter.permissions() | QFileDevice::ExeOwner));
            umgebung.insert(QStringLiteral("PATH"), ordner.filePath(QStringLiteral("bin")) + u':' + umgebung.value(QStringLiteral("PATH")));
        }
        if (vorher == zustand::stummerTonserver)
            umgebung.insert(QStringLiteral("PULSE_SERVER"), QString::fromLatin1(server.adresse));
        umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Journals of the unsaved points left by a signal stay in this run's folder.
        umgebung.insert(QStringLiteral("XDG_DATA_HOME"), ordner.filePath(QStringLiteral("daten")));

        QProcess programm;
        programm.setProcessEnvironment(umgebung);
        programm.setWorkingDirectory(ordner.path());
        programm.start(QStringLiteral(KLANGMAL_PROGRAMM), {QStringLiteral("foto.png")});
        QVERIFY(programm.waitForStarted(10000));
        struct aufraeumen
        {
            QProcess &p;
            ~aufraeumen()
            {
                if (p.state() != QProcess::NotRunning) {
                    p.kill();
                    p.waitForFinished();
                }
            }
        } aufraeumen{programm};
        QByteArray fehlerausgabe;
        const auto stderrLesen = [&] { return fehlerausgabe += programm.readAllStandardError(); };

        const ergebnis suche = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                        QString::number(programm.processId()), QStringLiteral("--name"), QStringLiteral("Klangmal$")});
        QVERIFY2(suche.ok, qPrintable(suche.fehler + u'\n' + QString::fromLocal8Bit(stderrLesen())));
        const QString fenster = QString::fromLatin1(suche.aus).section(u'\n', 0, 0).trimmed();
        const QRect ort = geometrie(fenster);
        // No window manager here: the keyboard focus is given by hand.
        QVERIFY(fokus(fenster));
        QTest::qWait(1200); // past the width watcher's first look

        // Points on the photo, spaced well apart: the last one's key stays down for the held state.
        const int punkte = konverterHaengt ? 3 : 1;
        for (int i = 0; i < punkte; ++i) {
            QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(ort.x() + 300 + 250 * i),
                             QString::number(ort.y() + 300)}).ok);
            QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Control_L")}).ok);
            QTest::qWait(500);
            if (vorher != zustand::tasteGehalten)
                QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}).ok);
        }

        if (konverterHaengt) {
            // Every point's converter runs, with its own child.
            QVERIFY2(QTest::qWaitFor([&] { return lesen(pids).count('\n') == 2 * punkte; }, 15000),
                     qPrintable(QString::fromLocal8Bit(lesen(pids) + stderrLesen())));
        }
        const QString seite = ordner.filePath(QStringLiteral("feedback.html"));
        if (vorher == zustand::speichernHaengt) {
            // The save waits for those converters; the signal comes meanwhile. It ends the save with
            // them, and no page is written from a cut-short save.
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("s")}).ok);
            QTest::qWait(1000);
        }
        if (vorher == zustand::stummerTonserver) {
            // The recording gives up soon: a point without one, which the page saves with silence.
            const QByteArray keine = "Klangmal: Keine Aufnahme: Das Audiosystem antwortet nicht.";
            QVERIFY2(QTest::qWaitFor([&] { return stderrLesen().contains(keine); }, 10000), fehlerausgabe.constData());
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("s")}).ok);
            QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(seite); }, 15000), stderrLesen().constData());
            QVERIFY(lesen(seite).contains("<audio id=\"0\""));
            // The note about the silent recording: its box, Klangmal's second window, is closed.
            QStringList fensterliste;
            const auto fensterZahl = [&](int zahl) {
                return QTest::qWaitFor([&] {
                    const ergebnis e = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                QString::number(programm.processId()), QStringLiteral("--name"), QStringLiteral("Klangmal$")});
                    fensterliste = QString::fromLatin1(e.aus).trimmed().split(u'\n', Qt::SkipEmptyParts);
                    return fensterliste.size() == zahl;
                }, 10000);
            };
            QVERIFY(fensterZahl(2));
            fensterliste.removeAll(fenster);
            QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), fensterliste.front()}).ok);
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}).ok);
            // While the box is open, the window it belongs to takes no close.
            QVERIFY(fensterZahl(1));
            QTest::qWait(300);
        }
        QCOMPARE(programm.state(), QProcess::Running);

        QElapsedTimer uhr;
        uhr.start();
        switch (wie) {
        case ende::schliessen:
            QVERIFY(schliessen(fenster));
            if (vorher != zustand::stummerTonserver) {
                // Unsaved points: the program asks first (the held key is released by then), and
                // "Verwerfen" lets it end.
                QString frage;
                QVERIFY2(QTest::qWaitFor([&] {
                    const ergebnis e = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                QString::number(programm.processId()), QStringLiteral("--name"), QStringLiteral("Klangmal$")});
                    for (const QString &f : QString::fromLatin1(e.aus).trimmed().split(u'\n', Qt::SkipEmptyParts))
                        if (f != fenster)
                            frage = f;
                    return !frage.isEmpty();
                }, 10000), stderrLesen().constData());
                QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}).ok);
                QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frage}).ok);
                uhr.restart();
                QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt+v")}).ok);
            }
            break;
        case ende::sigterm:
            QCOMPARE(::kill(pid_t(programm.processId()), SIGTERM), 0);
            break;
        case ende::sigint:
            QCOMPARE(::kill(pid_t(programm.processId()), SIGINT), 0);
            break;
        }
        const bool beendet = programm.waitForFinished(60000);
        const qint64 dauer = uhr.elapsed();
        stderrLesen();
        qInfo("beendet nach %lld ms", dauer);
        QVERIFY2(beendet, fehlerausgabe.constData());
        QVERIFY2(dauer < 10000, qPrintable(QStringLiteral("%1 ms\n").arg(dauer) + QString::fromLocal8Bit(fehlerausgabe)));
        QCOMPARE(programm.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programm.exitCode(), status);
        for (const QByteArray &pid : lesen(pids).split('\n'))
            if (!pid.isEmpty())
                QVERIFY2(QTest::qWaitFor([&] { return !lebt(pid.toInt()); }, 3000), qPrintable(QStringLiteral("Prozess %1 läuft noch").arg(QString::fromLatin1(pid))));
        if (vorher == zustand::speichernHaengt)
            QVERIFY(!QFile::exists(seite));
    }
};

XTEST_MAIN(test_beenden_x11)

#include "test_beenden_x11.moc"
