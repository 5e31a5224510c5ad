/*
 * Drives the converter search and its command runner and checks the reported result. The table
 * test suche() builds a folder tree per row and hands ffmpegsuchen() an environment made of a
 * system name, a recording lambda as runner and those folders, so the Windows and Linux branches
 * both run on one machine. The befehl tests start real processes through befehlAusfuehren(), and
 * the last two tests call ffmpegsuchen() without arguments against the real environment. PATH and
 * the working folder belong to the whole process, so tests that change them must put them back.
 */
#include "basis/plattform.h"
#include "start/konvertersuche.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace start;

class test_konvertersuche : public QObject
{
    Q_OBJECT

private:
    // Restores PATH when a test has changed it.
    struct pfadZurueck
    {
        // Read when the guard is built, so the guard must exist before the first qputenv().
        QByteArray alt = qgetenv("PATH");
        // A failed QVERIFY returns from the test early; the destructor still runs then, so later
        // tests get the old PATH.
        ~pfadZurueck() { qputenv("PATH", alt); }
    };

    static void ausfuehrbarAnlegen(const QString &datei)
    {
        QFile f(datei);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        // The execute bits are added to the existing ones, so the file stays readable and writable
        // and can be deleted with its folder.
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser));
    }

private Q_SLOTS:
    // Both branches with a stand-in for the search command and fresh folders. Each of `dateien`
    // is made in one of the folders the search may see: "programm/" (beside klangmal.exe),
    // "suchpfad/", "daten/" (the path file's folder) and "arbeit/" (the working folder while the
    // search runs); a name ending in "/" becomes a directory, pfadangabe.txt gets `pfadinhalt`
    // as its bytes. "%programm%" and "%suchpfad%" in the expectation stand for those folders.
    void suche_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("laeuft");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("dateien");
        QTest::addColumn<QString>("pfadinhalt");
        QTest::addColumn<int>("erwartet");
        QTest::addColumn<QString>("konverter");
        QTest::addColumn<bool>("hinweis");

        const QString w = QStringLiteral("Windows");
        const QString l = QStringLiteral("Linux");
        const QString neben = QStringLiteral("programm/ffmpeg.exe");
        const QString imPfad = QStringLiteral("suchpfad/ffmpeg.exe");
        const QString pf = QStringLiteral("daten/pfadangabe.txt");
        const QString zeile = QStringLiteral("C:\\Programme\\Tonwerkzeuge Ä\\ffmpeg.exe\r\n");

        QTest::newRow("neben dem Programm") << w << true << 0 << QStringList{neben} << "" << 0
                                            << "%programm%/ffmpeg.exe" << false;
        // All three sources exist here, so the expected folder proves the order: beside the
        // program, then the search path, then the path file.
        QTest::newRow("neben dem Programm vor Suchpfad und Pfadangabe")
            << w << true << 0 << QStringList{neben, imPfad, pf} << "D:/x.exe" << 0 << "%programm%/ffmpeg.exe" << false;
        QTest::newRow("im Suchpfad") << w << true << 0 << QStringList{imPfad} << "" << 0 << "%suchpfad%/ffmpeg.exe" << false;
        QTest::newRow("im Suchpfad vor der Pfadangabe")
            << w << true << 0 << QStringList{imPfad, pf} << "D:/x.exe" << 0 << "%suchpfad%/ffmpeg.exe" << false;
        QTest::newRow("nichts") << w << true << 0 << QStringList{} << "" << 1 << "" << false;
        QTest::newRow("ein Ordner namens ffmpeg.exe zählt nicht")
            << w << true << 0 << QStringList{"programm/ffmpeg.exe/"} << "" << 1 << "" << false;
        QTest::newRow("im Arbeitsordner zählt nicht") << w << true << 0 << QStringList{"arbeit/ffmpeg.exe"} << "" << 1 << ""
                                                      << false;
        // `zeile` is both the file's content and the expected converter: the trailing \r\n has to
        // come back untrimmed.
        QTest::newRow("Pfadangabe mit Zeilenende") << w << true << 0 << QStringList{pf} << zeile << 0 << zeile << false;
        // An existing but empty path file still counts as found: result 0 with an empty converter,
        // whereas no file at all gives 1.
        QTest::newRow("leere Pfadangabe") << w << true << 0 << QStringList{pf} << "" << 0 << "" << false;
        QTest::newRow("Pfadangabe im Arbeitsordner zählt nicht")
            << w << true << 0 << QStringList{"arbeit/pfadangabe.txt"} << "D:/x.exe" << 1 << "" << false;
        // A directory bearing the path file's name exists but cannot be opened as a file, which
        // gives result 1 and, unlike a missing file, a hint.
        QTest::newRow("Pfadangabe unlesbar") << w << true << 0 << QStringList{"daten/pfadangabe.txt/"} << "" << 1 << "" << true;

        // Outside Windows the status of `which` becomes the result and the converter stays empty,
        // even on success.
        QTest::newRow("which 0") << l << true << 0 << QStringList{} << "" << 0 << "" << false;
        QTest::newRow("which 0, Ordner unbeachtet")
            << l << true << 0 << QStringList{neben, "arbeit/ffmpeg.exe", pf} << "D:/x.exe" << 0 << "" << false;
        QTest::newRow("which 1, Pfadangabe unbeachtet") << l << true << 1 << QStringList{pf} << "D:/x.exe" << 1 << "" << false;
        QTest::newRow("which 2") << l << true << 2 << QStringList{} << "" << 2 << "" << false;
        // With `laeuft` false the status column is not used; the 0 expected here comes from the
        // executable in suchpfad/, and the hint reports that `which` did not run.
        QTest::newRow("which läuft nicht, selbst gefunden")
            << l << false << 0 << QStringList{"suchpfad/ffmpeg"} << "" << 0 << "" << true;
        QTest::newRow("which läuft nicht, nichts") << l << false << 0 << QStringList{} << "" << 1 << "" << true;
        // The path file is present and still ignored, so a system name other than Windows takes
        // the `which` branch.
        QTest::newRow("Darwin wie Linux") << QStringLiteral("Darwin") << true << 1 << QStringList{pf} << "D:/x.exe" << 1 << ""
                                          << false;
    }

    void suche()
    {
        QFETCH(QString, system);
        QFETCH(bool, laeuft);
        QFETCH(int, status);
        QFETCH(QStringList, dateien);
        QFETCH(QString, pfadinhalt);
        QFETCH(int, erwartet);
        QFETCH(QString, konverter);
        QFETCH(bool, hinweis);

        QTemporaryDir wurzel;
        QVERIFY(wurzel.isValid());
        const QDir w(wurzel.path());
        for (const char *ordner : {"programm", "suchpfad", "daten", "arbeit"})
            QVERIFY(w.mkdir(QLatin1String(ordner)));
        for (const QString &name : dateien) {
            if (name.endsWith(u'/')) {
                // "programm/ffmpeg.exe/" loses its last character and becomes the directory
                // "programm/ffmpeg.exe".
                QVERIFY(w.mkdir(name.chopped(1)));
                continue;
            }
            if (name.startsWith(QLatin1String("suchpfad/"))) {
                ausfuehrbarAnlegen(w.filePath(name)); // found along the path only when it may run
                continue;
            }
            QFile f(w.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Other files stay at zero bytes; for them the search is judged by their presence and
            // place alone.
            if (name.endsWith(QLatin1String("pfadangabe.txt")))
                f.write(pfadinhalt.toLocal8Bit());
        }

        QStringList aufrufe;
        // The lambda records the call before answering, so a command that fails to start is logged
        // too. Arguments are joined with "|" to keep their borders visible: `which` with one
        // argument gives "which ffmpeg". It captures locals by reference, so `u` must not outlive
        // this function.
        suchumgebung u{system,
                       [&](const QString &befehl, const QStringList &argumente) {
                           aufrufe << befehl + u' ' + argumente.join(u'|');
                           return laeuft ? basis::ergebnis<int>(status) : basis::ergebnis<int>(basis::fehlschlagen(QStringLiteral("Nicht gestartet.")));
                       },
                       w.filePath(QStringLiteral("programm")), w.filePath(QStringLiteral("daten")),
                       {w.filePath(QStringLiteral("suchpfad"))}};
        const QString vorher = QDir::currentPath();
        QVERIFY(QDir::setCurrent(w.filePath(QStringLiteral("arbeit"))));
        const konverterfund fund = ffmpegsuchen(u);
        // Switched back before the comparisons: a failed one returns at once and would leave the
        // process inside a folder that `wurzel` is about to delete.
        QVERIFY(QDir::setCurrent(vorher));

        const bool windows = system == QLatin1String("Windows");
        // On Windows no command may be started; elsewhere exactly one call is expected, even when
        // that call fails.
        QCOMPARE(aufrufe, windows ? QStringList{} : QStringList{QStringLiteral("which ffmpeg")});
        QCOMPARE(fund.suchergebnis, erwartet);
        // "%programm%/ffmpeg.exe" turns into the real path below `wurzel`; texts without a
        // placeholder pass through. The copy is needed because replace() changes the string it is
        // called on.
        QCOMPARE(fund.konverter, QDir::toNativeSeparators(QString(konverter)
                                                              .replace(QLatin1String("%programm%"), w.filePath(QStringLiteral("programm")))
                                                              .replace(QLatin1String("%suchpfad%"), w.filePath(QStringLiteral("suchpfad")))));
        QCOMPARE(!fund.hinweis.isEmpty(), hinweis);
    }

    // The real runner: exit statuses pass through; a missing program and a hung one are told
    // apart from any exit status.
    void befehl_data()
    {
        QTest::addColumn<QString>("programm");
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<bool>("gelaufen");
        QTest::addColumn<int>("status");

        QTest::newRow("which findet ffmpeg") << "which" << QStringList{"ffmpeg"} << true << 0;
        QTest::newRow("which findet nichts") << "which" << QStringList{"kein-solches-programm-klangmal"} << true << 1;
        QTest::newRow("Status 3") << "sh" << QStringList{"-c", "exit 3"} << true << 3;
        // An absolute path that does not exist, so the start itself fails. The -1 is this table's
        // mark for "no status", not something the runner returns.
        QTest::newRow("fehlt") << "/nirgends/which" << QStringList{"ffmpeg"} << false << -1;
        // Sleeps 30 s against the limit of 3 s set in befehl(), so the runner has to give up.
        QTest::newRow("hängt") << "sleep" << QStringList{"30"} << false << -1;
        // $$ is the shell's own process id: it ends itself by a signal and so leaves no exit
        // status to pass on.
        QTest::newRow("stürzt ab") << "sh" << QStringList{"-c", "kill -SEGV $$"} << false << -1;
    }

    void befehl()
    {
        QFETCH(QString, programm);
        QFETCH(QStringList, argumente);
        QFETCH(bool, gelaufen);
        QFETCH(int, status);

        const basis::ergebnis<int> e = befehlAusfuehren(programm, argumente, std::chrono::milliseconds(3000));
        QCOMPARE(e.ok(), gelaufen);
        // The result is dereferenced only on success; a failure is mapped to the table's -1.
        QCOMPARE(e ? *e : -1, status);
        QCOMPARE(e.satz().isEmpty(), gelaufen);
    }

    // A search command that hangs is ended with every process it started, within its time.
    void befehlEndetGanz()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QString pids = ordner.filePath(QStringLiteral("pids"));
        QElapsedTimer uhr;
        uhr.start();
        // The shell puts `sleep` in the background, writes the child's id ($!) to the file and
        // then waits, so both are still running when the 1.5 s are over. Ending just the shell
        // would leave the child alive.
        const basis::ergebnis<int> e = befehlAusfuehren(
            QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 300 & echo $! >'%1'; wait").arg(pids)},
            std::chrono::milliseconds(1500));
        const qint64 dauer = uhr.elapsed();
        QVERIFY(!e);
        QVERIFY2(e.satz().contains(QLatin1String("nicht fertig")), qPrintable(e.satz()));
        // Generous above the 1.5 s limit for slow machines, yet far below the 300 s of the child.
        QVERIFY2(dauer < 6000, qPrintable(QString::number(dauer)));
        QFile f(pids);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray kind = f.readAll().trimmed();
        // With an empty id the path below would become /proc//stat, which is the system-wide
        // /proc/stat and always opens.
        QVERIFY(!kind.isEmpty());
        // Gone, or a zombie about to be collected by whoever inherited it.
        const auto lebt = [&] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(kind)));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray s = stat.readAll();
            // The state letter stands two characters after the bracket closing the process name.
            // In "1234 (sleep) Z 1" the bracket is at 11 and the state at 13. The last bracket is
            // taken because a name may contain brackets itself.
            return s.size() > s.lastIndexOf(')') + 2 && s[s.lastIndexOf(')') + 2] != 'Z';
        };
        QVERIFY2(QTest::qWaitFor([&] { return !lebt(); }, 3000), kind.constData());
    }

    // The whole search on this machine, where ffmpeg is installed.
    void echteSuche()
    {
        QCOMPARE(basis::plattform::betriebssystem(), QStringLiteral("Linux"));
        // An empty hint shows that `which` really ran; a fallback lookup would have set one.
        const konverterfund fund = ffmpegsuchen();
        QCOMPARE(fund.suchergebnis, 0);
        QCOMPARE(fund.konverter, QString());
        QCOMPARE(fund.hinweis, QString());
    }

    // With no `which` along PATH the search looks ffmpeg up itself.
    void ohneWhich()
    {
        pfadZurueck zurueck;
        QTemporaryDir mitFfmpeg, leer;
        QVERIFY(mitFfmpeg.isValid() && leer.isValid());
        // Must come before PATH is changed, because findExecutable() looks along PATH.
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QVERIFY(!ffmpeg.isEmpty());
        QVERIFY(QFile::link(ffmpeg, mitFfmpeg.filePath(QStringLiteral("ffmpeg"))));

        // PATH now holds a single folder with a link to ffmpeg and nothing else, so `which` cannot
        // be started.
        qputenv("PATH", QFile::encodeName(mitFfmpeg.path()));
        konverterfund fund = ffmpegsuchen();
        QCOMPARE(fund.suchergebnis, 0);
        QVERIFY(fund.hinweis.contains(QLatin1String("which")));

        qputenv("PATH", QFile::encodeName(leer.path()));
        fund = ffmpegsuchen();
        QCOMPARE(fund.suchergebnis, 1);
        QVERIFY(!fund.hinweis.isEmpty());
    }
};

QTEST_GUILESS_MAIN(test_konvertersuche)
#include "test_konvertersuche.moc"
