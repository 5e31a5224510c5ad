// Closing the real program while a save runs (scripts/dienste.sh: xvfb_starten, audio_starten):
// left Ctrl held for a second, s, and the window closed 0.2 s later as a window manager closes it
// (WM_DELETE_WINDOW). A converter that takes two seconds keeps the save busy. The window must go
// at once, the page must be written, and then the program must end, leaving no process behind.
#include "xprogramm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>


#include <memory>

using namespace xprogramm;

namespace {


// The processes whose environment carries `marke`: the program and whatever it started.
QStringList prozesseMit(const QByteArray &marke)
{
    QStringList gefunden;
    // Process folders under /proc are named by their number, so names that don't parse as an
    // integer, such as "self" or "net", are skipped.
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool zahl = false;
        pid.toInt(&zahl);
        if (!zahl)
            continue;
        QFile umgebung(QStringLiteral("/proc/%1/environ").arg(pid));
        // The environment is one block of name=value entries separated by NUL bytes. Splitting it
        // compares whole entries, so a longer value that merely begins with `marke` doesn't match.
        // A process that has ended since the listing, or belongs to another user, fails to open
        // and is left out.
        if (umgebung.open(QIODevice::ReadOnly) && umgebung.readAll().split('\0').contains(marke)) {
            QFile befehl(QStringLiteral("/proc/%1/cmdline").arg(pid));
            befehl.open(QIODevice::ReadOnly);
            // The arguments are NUL-separated too; spaces make them readable in the failure
            // message.
            gefunden << pid + u' ' + QString::fromLocal8Bit(befehl.readAll().replace('\0', ' '));
        }
    }
    return gefunden;
}

} // namespace

class test_schliessen_x11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Runs after a failed check as well. The key state lives in the X server, not in this
        // process, so a Ctrl left down would reach whatever uses the display next.
        xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")});
    }

    void schliessenWaehrendSpeichern()
    {
        DIENST_NOETIG(QGuiApplication::platformName() == u"xcb",
                      QStringLiteral("Kein X-Display unter DISPLAY=\"%1\" (scripts/dienste.sh: xvfb_starten)")
                          .arg(qEnvironmentVariable("DISPLAY")));
        const ergebnis senken = ausfuehren(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
        DIENST_NOETIG(senken.ok && senken.aus.contains("klangmal_null"),
                      QStringLiteral("Keine PulseAudio-Senke klangmal_null (scripts/dienste.sh: audio_starten) %1").arg(senken.fehler));
        // Looked up with the test's own search path and written into the script as a full path; a
        // bare name there would find the script itself again.
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QVERIFY2(!ffmpeg.isEmpty(), "ffmpeg fehlt");

        QTemporaryDir ordner;
        QVERIFY(fotoSchreiben(ordner));
        // The converter the program finds first on its search path: two seconds, then the real one.
        QVERIFY(QDir(ordner.path()).mkdir(QStringLiteral("bin")));
        QFile langsam(ordner.filePath(QStringLiteral("bin/ffmpeg")));
        QVERIFY(langsam.open(QIODevice::WriteOnly));
        // exec puts the real converter in the shell's place, under the same process number, and
        // "$@" hands on each argument unchanged.
        langsam.write("#!/bin/sh\nsleep 2\nexec '" + QFile::encodeName(ffmpeg) + "' \"$@\"\n");
        // Closed before the program starts: this flushes the text, and Linux refuses to execute a
        // file that is still open for writing.
        langsam.close();
        QVERIFY(langsam.setPermissions(langsam.permissions() | QFileDevice::ExeOwner));

        // A fresh value for each run, so that processes of another run are not counted as
        // left-overs of this one.
        const QString lauf = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QByteArray marke = "KLANGMAL_TESTLAUF=" + lauf.toLatin1();
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Only the child's copy of the environment changes. The folder stands in front, so the
        // slow script wins over the real ffmpeg and all other programs are still found.
        umgebung.insert(QStringLiteral("PATH"), ordner.filePath(QStringLiteral("bin")) + u':' + umgebung.value(QStringLiteral("PATH")));
        umgebung.insert(QStringLiteral("KLANGMAL_TESTLAUF"), lauf);
        QProcess programm;
        programm.setProcessEnvironment(umgebung);
        programm.setWorkingDirectory(ordner.path());
        programm.start(QStringLiteral(KLANGMAL_PROGRAMM), {QStringLiteral("foto.png")});
        QVERIFY(programm.waitForStarted(10000));
        // A failed QVERIFY returns from the function at once; this guard then ends the program. It
        // is declared after `programm`, so it runs before that object is destroyed.
        const auto ende = qScopeGuard([&] {
            if (programm.state() != QProcess::NotRunning) {
                programm.kill();
                programm.waitForFinished();
            }
        });
        const QString pid = QString::number(programm.processId());

        // --sync waits until a matching window exists; the $ ties the name to the end of the
        // title.
        const ergebnis suche = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid,
                                        QStringLiteral("--name"), QStringLiteral("Klangmal$")});
        QVERIFY2(suche.ok, qPrintable(suche.fehler + u'\n' + QString::fromLocal8Bit(programm.readAllStandardError())));
        const QString fenster = QString::fromLatin1(suche.aus).section(u'\n', 0, 0).trimmed();
        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), fenster}).ok);
        const ergebnis ort = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), fenster});
        QVERIFY2(ort.ok, qPrintable(ort.fehler));
        // The pointer goes to a spot inside the window, in screen coordinates: a window at X=100,
        // Y=50 gives 500, 350.
        int x = -1, y = -1;
        for (const QByteArray &zeile : ort.aus.split('\n')) {
            if (zeile.startsWith("X="))
                x = zeile.mid(2).toInt() + 400;
            if (zeile.startsWith("Y="))
                y = zeile.mid(2).toInt() + 300;
        }
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x), QString::number(y)}).ok);
        QTest::qWait(1200); // past the width watcher's first look

        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Control_L")}).ok);
        QTest::qWait(1000);
        // Released before s is sent, otherwise the program would receive Ctrl+S instead of the
        // plain key.
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}).ok);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("s")}).ok);
        QTest::qWait(200);
        QVERIFY(schliessen(fenster));
        // Both times below count from the moment the close request has been sent.
        QElapsedTimer uhr;
        uhr.start();

        // The window goes at once, while the page is still being written.
        QVERIFY2(QTest::qWaitFor([&] {
            // Without --sync the search returns at once, and it fails when no visible window
            // matches; that failure is the success awaited here.
            return !xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid,
                             QStringLiteral("--name"), QStringLiteral("Klangmal$")}).ok;
        }, 3000), "Das Fenster bleibt nach dem Schließen sichtbar.");
        const qint64 fensterWeg = uhr.elapsed();
        // A page already present here would mean the save was over before the window went, and the
        // order under test would not have been exercised.
        QVERIFY2(!QFile::exists(ordner.filePath(QStringLiteral("feedback.html"))),
                 "Die Seite war schon geschrieben: der Test prüft dann nichts.");
        QCOMPARE(programm.state(), QProcess::Running);

        // Then the program ends by itself, after the page.
        QVERIFY2(programm.waitForFinished(30000), "Das Programm endet nicht.");
        const qint64 programmWeg = uhr.elapsed();
        const QString fehler = QString::fromLocal8Bit(programm.readAllStandardError());
        qInfo("Fenster weg nach %lld ms, Programm beendet nach %lld ms", fensterWeg, programmWeg);
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(programm.exitStatus(), QProcess::NormalExit);
        QVERIFY2(programm.exitCode() == 0, qPrintable(fehler));
        QVERIFY2(programmWeg < 10000, qPrintable(QString::number(programmWeg)));
        // An exit code of 0 is not enough: a message of the program's own or a Qt thread warning
        // on stderr fails the test too.
        QVERIFY2(!fehler.contains(QLatin1String("Klangmal:")) && !fehler.contains(QLatin1String("QThread")), qPrintable(fehler));

        QFile seite(ordner.filePath(QStringLiteral("feedback.html")));
        QVERIFY(seite.open(QIODevice::ReadOnly));
        const QByteArray text = seite.readAll();
        // Exactly one recording with embedded MP3 data: the single hold of Ctrl.
        QCOMPARE(text.count("<audio id=\"0\" onended = \"s0 = 1; anpassen();\" src=\"data:audio/mp3;base64,"), 1);
        // The closing tag shows that the page was written to its end.
        QVERIFY(text.endsWith("</html>\n"));

        // Nothing the program started lives on: no converter, no shell, no sleep.
        QTest::qWait(200);
        // Children inherit the marker, so they are found even after their parent has ended. The
        // test itself doesn't carry it, as it was put only into the program's environment.
        const QStringList uebrig = prozesseMit(marke);
        QVERIFY2(uebrig.isEmpty(), qPrintable(uebrig.join(u'\n')));
    }
};

XTEST_MAIN(test_schliessen_x11)

#include "test_schliessen_x11.moc"
