// The whole start of the program, mostly on a real X server (Xvfb): a stand-in `which` alone on PATH
// decides what the search finds, xdotool plays the user. The X cases are skipped without a display.
#include "dokumente.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The visible windows of a process, waiting up to 20 s for the first (a loaded machine is slow).
QStringList fensterVon(qint64 pid)
{
    QElapsedTimer uhr;
    uhr.start();
    while (uhr.elapsed() < 20000) {
        const lauf l = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                QString::number(pid), QStringLiteral("--name"), QStringLiteral(".")});
        if (l.ok && !l.aus.isEmpty())
            return l.aus.split(u'\n');
        QTest::qWait(100);
    }
    return {};
}

// The working window of a process: waits up to 10 s for its geometry.
QString arbeitsfensterGeometrie(qint64 pid)
{
    lauf geometrie;
    QElapsedTimer uhr;
    uhr.start();
    while (!geometrie.aus.contains(QLatin1String("Geometry: 1344x756")) && uhr.elapsed() < 10000) {
        QTest::qWait(100);
        const lauf fenster = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                      QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Klangmal$")});
        if (fenster.ok && !fenster.aus.contains(u'\n'))
            geometrie = xdotool({QStringLiteral("getwindowgeometry"), fenster.aus});
    }
    return geometrie.aus;
}

void bestaetigen(const QString &fenster)
{
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), fenster});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
}

// What a start with one unusable picture shows: its message (confirmed when there is one), then
// the working window; the program is ended after the look.
struct startMitMeldung
{
    QStringList meldung;
    QString geometrie;
    bool laeuftNoch = false;
    QString fehler; // stderr
};

startMitMeldung meldungUndFenster(QProcess &programm)
{
    startMitMeldung s;
    s.meldung = fensterVon(programm.processId());
    if (s.meldung.size() == 1)
        bestaetigen(s.meldung.first());
    s.geometrie = arbeitsfensterGeometrie(programm.processId());
    s.laeuftNoch = programm.state() == QProcess::Running;
    if (s.laeuftNoch) {
        programm.kill();
        programm.waitForFinished();
    }
    s.fehler = QString::fromUtf8(programm.readAllStandardError());
    return s;
}

// A file under a name of raw bytes (QFile would write the name as UTF-8).
bool rohSchreiben(const QByteArray &pfad, const QByteArray &inhalt)
{
    const int fd = ::open(pfad.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, inhalt.constData(), size_t(inhalt.size())) == inhalt.size();
    return ::close(fd) == 0 && ok;
}

QByteArray pngBytes()
{
    QImage bild(80, 60, QImage::Format_RGB32);
    bild.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return bytes;
}

// A shell word that gives exactly these bytes (a QProcess argument would be sent as UTF-8).
QByteArray shellwort(const QByteArray &bytes)
{
    QByteArray oktal;
    for (const char c : bytes)
        oktal += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
    return "\"$(printf '" + oktal + "')\"";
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
        vorbereiten(programm, status, plattform);
        programm.start(QStringLiteral(KLANGMAL_PROGRAMM), argumente);
        QVERIFY(programm.waitForStarted());
    }

    // The same with words of raw bytes, handed on by a shell that then becomes the program.
    void rohStarten(QProcess &programm, const QList<QByteArray> &woerter)
    {
        vorbereiten(programm, 0, QStringLiteral("xcb"));
        QByteArray befehl = "exec \"$0\"";
        for (const QByteArray &wort : woerter)
            befehl += ' ' + shellwort(wort);
        programm.start(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QString::fromLatin1(befehl), QStringLiteral(KLANGMAL_PROGRAMM)});
        QVERIFY(programm.waitForStarted());
    }

    void vorbereiten(QProcess &programm, int status, const QString &plattform)
    {
        QFile which(pfad.filePath(QStringLiteral("which")));
        QVERIFY(which.open(QIODevice::WriteOnly | QIODevice::Truncate));
        which.write("#!/bin/sh\nexit " + QByteArray::number(status) + "\n");
        which.close();
        QVERIFY(which.setPermissions(which.permissions() | QFileDevice::ExeOwner));

        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(QStringLiteral("PATH"), pfad.path());
        umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), plattform);
        // Links the program leaves when it is killed stay in the test's folder.
        umgebung.insert(QStringLiteral("TMPDIR"), pfad.path());
        programm.setProcessEnvironment(umgebung);
        programm.setWorkingDirectory(cwd.path());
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
        const QLatin1String test(QTest::currentTestFunction());
        if (!xServer() && test != QLatin1String("andererStatus") && test != QLatin1String("versionUndHilfe"))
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
    // wide, an SVG that declares 100000 × 100000 pixels, a PDF with a password and one without pages.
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
        const QString pdf = dokumente::pdfAus(cwd, QStringLiteral("a.pdf"), {dokumente::tapete(QStringLiteral("Autumn"), QStringLiteral("640x480"))});
        QVERIFY(!dokumente::mitKennwort(cwd, QStringLiteral("geheim.pdf"), pdf).isEmpty());
        QVERIFY(!dokumente::ohneSeiten(cwd, QStringLiteral("ohne.pdf")).isEmpty());
        QStringList argumente{QStringLiteral("fehlt.jpg"), QStringLiteral("leer.jpg"), QStringLiteral("notiz.png"),
                              QStringLiteral("v.mp4"), QStringLiteral("streifen.png"), QStringLiteral("riesig.svg"),
                              QStringLiteral("geheim.pdf"), QStringLiteral("ohne.pdf")};
        if (einesBrauchbar) {
            QVERIFY(rohSchreiben(QFile::encodeName(cwd.filePath(QStringLiteral("gut.png"))), pngBytes()));
            argumente.insert(1, QStringLiteral("gut.png"));
        }

        QProcess programm;
        starten(programm, 0, argumente);
        const QStringList meldung = fensterVon(programm.processId());
        if (meldung.size() == 1)
            bestaetigen(meldung.first());
        const QString geometrie = einesBrauchbar ? arbeitsfensterGeometrie(programm.processId()) : QString();
        const bool laeuftNoch = programm.state() == QProcess::Running;
        const bool fertig = einesBrauchbar || programm.waitForFinished(10000);
        beenden(programm);
        const QString fehler = QString::fromUtf8(programm.readAllStandardError());
        QVERIFY2(meldung.size() == 1, qPrintable(QStringLiteral("%1 Fenster, Programm lief: %2, Ausgabe: %3")
                                                     .arg(meldung.size()).arg(laeuftNoch).arg(fehler)));
        for (const QString &datei : {QStringLiteral("fehlt.jpg: Die Datei gibt es nicht."), QStringLiteral("leer.jpg: Die Datei ist leer."),
                                     QStringLiteral("notiz.png: Die Datei ist kein lesbares Bild."),
                                     QStringLiteral("v.mp4: Die Datei ist kein lesbares Bild."),
                                     QStringLiteral("streifen.png: Das Bild ist 1 Pixel breit und 100000 Pixel hoch"),
                                     QStringLiteral("riesig.svg: Das Bild gibt eine Größe von 100000 × 100000 Pixeln an"),
                                     QStringLiteral("geheim.pdf: Das PDF-Dokument ist mit einem Kennwort geschützt"),
                                     QStringLiteral("ohne.pdf: Das PDF-Dokument enthält keine lesbare Seite.")})
            QVERIFY2(fehler.contains(datei), qPrintable(fehler));
        QVERIFY2(!fehler.contains(QLatin1String("gut.png")), qPrintable(fehler));
        if (einesBrauchbar) {
            QVERIFY(laeuftNoch);
            QVERIFY2(geometrie.contains(QLatin1String("Geometry: 1344x756")), qPrintable(geometrie));
        } else {
            QVERIFY(fertig);
            QCOMPARE(programm.exitCode(), 2);
        }
    }

    // --version and --help as the only word: one text on stdout and status 0, before any window
    // system is touched (there is no display here: opening one would abort the program).
    void versionUndHilfe_data()
    {
        QTest::addColumn<QString>("wort");
        QTest::addColumn<QString>("anfang");
        QTest::addColumn<bool>("ganz");
        QTest::newRow("version") << QStringLiteral("--version") << QStringLiteral("Klangmal " KLANGMAL_VERSION "\n") << true;
        QTest::newRow("hilfe") << QStringLiteral("--help") << QStringLiteral("Aufruf: klangmal [BILD | PDF | SEITE …]\n") << false;
    }
    void versionUndHilfe()
    {
        QFETCH(QString, wort);
        QFETCH(QString, anfang);
        QFETCH(bool, ganz);
        QProcess programm;
        vorbereiten(programm, 0, QStringLiteral("xcb"));
        QProcessEnvironment umgebung = programm.processEnvironment();
        umgebung.remove(QStringLiteral("DISPLAY"));
        umgebung.remove(QStringLiteral("WAYLAND_DISPLAY"));
        programm.setProcessEnvironment(umgebung);
        programm.start(QStringLiteral(KLANGMAL_PROGRAMM), {wort});
        const bool fertig = programm.waitForFinished(10000);
        beenden(programm);
        const QString aus = QString::fromUtf8(programm.readAllStandardOutput());
        QVERIFY(fertig);
        QCOMPARE(programm.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programm.exitCode(), 0);
        if (ganz)
            QCOMPARE(aus, anfang);
        else
            QVERIFY2(aus.startsWith(anfang), qPrintable(aus));
        QCOMPARE(programm.readAllStandardError(), QByteArray());
    }

    // Every word is a picture: Qt's own options and the program's two options beside another word
    // are file names like any other. Each is an empty file here: the message names it, and the
    // window opens with the real picture.
    void jedesWortEinBild_data()
    {
        QTest::addColumn<QString>("wort");
        for (const char *wort : {"-platform", "-display", "-style", "-reverse", "-session", "-qwindowtitle",
                                 "--version", "--help"})
            QTest::newRow(wort) << QString::fromLatin1(wort);
    }
    void jedesWortEinBild()
    {
        QFETCH(QString, wort);
        QVERIFY(rohSchreiben(QFile::encodeName(cwd.filePath(wort)), {}));
        QVERIFY(rohSchreiben(QFile::encodeName(cwd.filePath(QStringLiteral("foto.png"))), pngBytes()));

        QProcess programm;
        starten(programm, 0, {wort, QStringLiteral("foto.png")});
        const startMitMeldung s = meldungUndFenster(programm);
        QVERIFY2(s.fehler.contains(wort + QLatin1String(": Die Datei ist leer.")), qPrintable(s.fehler));
        QCOMPARE(s.fehler.count(u'•'), 1);
        QVERIFY(s.laeuftNoch);
        QVERIFY2(s.geometrie.contains(QLatin1String("Geometry: 1344x756")), qPrintable(s.geometrie));
    }

    // SIGTERM while the message about unusable pictures is shown ends the program there: no
    // working window opens after the box.
    void signalWaehrendMeldung()
    {
        QVERIFY(rohSchreiben(QFile::encodeName(cwd.filePath(QStringLiteral("gut.png"))), pngBytes()));
        QProcess programm;
        starten(programm, 0, {QStringLiteral("fehlt.jpg"), QStringLiteral("gut.png")});
        const QStringList meldung = fensterVon(programm.processId());
        QVERIFY2(meldung.size() == 1, qPrintable(QString::fromLocal8Bit(programm.readAllStandardError())));
        QCOMPARE(::kill(pid_t(programm.processId()), SIGTERM), 0);
        const bool fertig = programm.waitForFinished(5000);
        beenden(programm);
        QVERIFY(fertig);
        QCOMPARE(programm.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programm.exitCode(), 128 + SIGTERM);
    }

    // Names that are no UTF-8 (Latin-1 "bär.png", a folder "café", a name that is three times as
    // long once readable) open as the bytes they are; two names that read alike stay two files;
    // the message shows the name readably.
    void roheDateinamen()
    {
        const QByteArray ort = QFile::encodeName(cwd.path()) + '/';
        QVERIFY(::mkdir(QByteArray(ort + "caf\xe9").constData(), 0755) == 0 || errno == EEXIST);
        QVERIFY(rohSchreiben(ort + "b\xe4r.png", pngBytes()));
        QVERIFY(rohSchreiben(ort + "b\xf6r.png", {}));
        QVERIFY(rohSchreiben(ort + "caf\xe9/x.png", pngBytes()));
        const QByteArray lang = QByteArray(200, '\xe4') + ".png";
        QVERIFY(rohSchreiben(ort + lang, pngBytes()));
        // QTemporaryDir would look for these under their decoded names and leave them.
        const auto aufraeumen = qScopeGuard([&ort, &lang] {
            for (const QByteArray &datei : {QByteArray("b\xe4r.png"), QByteArray("b\xf6r.png"), QByteArray("caf\xe9/x.png"), lang})
                ::unlink(QByteArray(ort + datei).constData());
            ::rmdir(QByteArray(ort + "caf\xe9").constData());
        });

        QProcess programm;
        rohStarten(programm, {"b\xe4r.png", "b\xf6r.png", ort + "caf\xe9/x.png", lang});
        const startMitMeldung s = meldungUndFenster(programm);
        QVERIFY2(s.meldung.size() == 1, qPrintable(QStringLiteral("%1 Fenster, Programm lief: %2, Ausgabe: %3")
                                                       .arg(s.meldung.size()).arg(s.laeuftNoch).arg(s.fehler)));
        QVERIFY2(s.fehler.contains(QStringLiteral("• b\uFFFDr.png: Die Datei ist leer.")), qPrintable(s.fehler));
        QCOMPARE(s.fehler.count(u'•'), 1);
        QVERIFY(s.laeuftNoch);
        QVERIFY2(s.geometrie.contains(QLatin1String("Geometry: 1344x756")), qPrintable(s.geometrie));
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
