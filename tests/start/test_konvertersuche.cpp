#include "basis/plattform.h"
#include "start/konvertersuche.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

class test_konvertersuche : public QObject
{
    Q_OBJECT

private:
    // Restores PATH when a test has changed it.
    struct pfadZurueck
    {
        QByteArray alt = qgetenv("PATH");
        ~pfadZurueck() { qputenv("PATH", alt); }
    };

    static void ausfuehrbarAnlegen(const QString &datei)
    {
        QFile f(datei);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser));
    }

private Q_SLOTS:
    // Both branches with a stand-in for the search command and a fresh working directory.
    // `dateien` are created in the working directory; a name ending in "/" becomes a directory,
    // "pfadangabe.txt" gets `pfadinhalt` as its bytes. "%cwd%" in the expectation stands for
    // the working directory.
    void suche_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("laeuft");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("dateien");
        QTest::addColumn<QString>("pfadinhalt");
        QTest::addColumn<bool>("imSuchpfad");
        QTest::addColumn<int>("erwartet");
        QTest::addColumn<QString>("konverter");
        QTest::addColumn<bool>("hinweis");

        const QString w = QStringLiteral("Windows");
        const QString l = QStringLiteral("Linux");
        const QString ff = QStringLiteral("%cwd%/ffmpeg.exe");
        const QStringList pf{QStringLiteral("pfadangabe.txt")};
        const QString zeile = QStringLiteral("C:\\Programme\\Tonwerkzeuge Ä\\ffmpeg.exe\r\n");

        QTest::newRow("where 0, nur im Suchpfad") << w << true << 0 << QStringList{} << "" << false << 0 << "" << false;
        QTest::newRow("where 0, ffmpeg.exe im Verzeichnis")
            << w << true << 0 << QStringList{"ffmpeg.exe"} << "" << false << 0 << ff << false;
        QTest::newRow("where 0, FFmpeg.exe zählt nicht")
            << w << true << 0 << QStringList{"FFmpeg.exe"} << "" << false << 0 << "" << false;
        QTest::newRow("where 0, Pfadangabe unbeachtet") << w << true << 0 << pf << "D:/x.exe" << false << 0 << "" << false;
        QTest::newRow("where 1, nichts") << w << true << 1 << QStringList{} << "" << false << 1 << "" << false;
        QTest::newRow("where 1, Pfadangabe mit Zeilenende") << w << true << 1 << pf << zeile << false << 0 << zeile << false;
        QTest::newRow("where 1, leere Pfadangabe") << w << true << 1 << pf << "" << false << 0 << "" << false;
        QTest::newRow("where 1, ffmpeg.exe im Verzeichnis ohne Pfadangabe")
            << w << true << 1 << QStringList{"ffmpeg.exe"} << "" << false << 1 << "" << false;
        QTest::newRow("where 1, Pfadangabe.txt zählt nicht")
            << w << true << 1 << QStringList{"Pfadangabe.txt"} << "" << false << 1 << "" << false;
        QTest::newRow("where 1, Pfadangabe unlesbar")
            << w << true << 1 << QStringList{"pfadangabe.txt/"} << "" << false << 1 << "" << true;
        QTest::newRow("where 2") << w << true << 2 << pf << "D:/x.exe" << false << 2 << "" << false;
        QTest::newRow("where läuft nicht, selbst gefunden")
            << w << false << 0 << QStringList{"ffmpeg.exe"} << "" << true << 0 << ff << true;
        QTest::newRow("where läuft nicht, Pfadangabe") << w << false << 0 << pf << "D:/x.exe" << false << 0 << "D:/x.exe" << true;
        QTest::newRow("where läuft nicht, nichts") << w << false << 0 << QStringList{} << "" << false << 1 << "" << true;

        QTest::newRow("which 0") << l << true << 0 << QStringList{} << "" << false << 0 << "" << false;
        QTest::newRow("which 0, Verzeichnis unbeachtet")
            << l << true << 0 << QStringList{"ffmpeg.exe", "pfadangabe.txt"} << "D:/x.exe" << false << 0 << "" << false;
        QTest::newRow("which 1, Pfadangabe unbeachtet") << l << true << 1 << pf << "D:/x.exe" << false << 1 << "" << false;
        QTest::newRow("which 2") << l << true << 2 << QStringList{} << "" << false << 2 << "" << false;
        QTest::newRow("which läuft nicht, selbst gefunden") << l << false << 0 << QStringList{} << "" << true << 0 << "" << true;
        QTest::newRow("which läuft nicht, nichts") << l << false << 0 << QStringList{} << "" << false << 1 << "" << true;
        QTest::newRow("Darwin wie Linux") << QStringLiteral("Darwin") << true << 1 << pf << "D:/x.exe" << false << 1 << ""
                                          << false;
    }

    void suche()
    {
        QFETCH(QString, system);
        QFETCH(bool, laeuft);
        QFETCH(int, status);
        QFETCH(QStringList, dateien);
        QFETCH(QString, pfadinhalt);
        QFETCH(bool, imSuchpfad);
        QFETCH(int, erwartet);
        QFETCH(QString, konverter);
        QFETCH(bool, hinweis);

        QTemporaryDir cwd, suchpfad;
        QVERIFY(cwd.isValid() && suchpfad.isValid());
        for (const QString &name : dateien) {
            if (name.endsWith(u'/')) {
                QVERIFY(QDir(cwd.path()).mkdir(name.chopped(1)));
                continue;
            }
            QFile f(cwd.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (name == QLatin1String("pfadangabe.txt"))
                f.write(pfadinhalt.toLocal8Bit());
        }
        const bool windows = system == QLatin1String("Windows");
        const QString programm = windows ? QStringLiteral("ffmpeg.exe") : QStringLiteral("ffmpeg");
        if (imSuchpfad)
            ausfuehrbarAnlegen(suchpfad.filePath(programm));

        QStringList aufrufe;
        suchumgebung u{system,
                       [&](const QString &befehl, const QStringList &argumente) {
                           aufrufe << befehl + u' ' + argumente.join(u'|');
                           return laeuft ? ergebnis<int>(status) : ergebnis<int>(fehlschlagen(QStringLiteral("Nicht gestartet.")));
                       },
                       cwd.path(),
                       {suchpfad.path()}};
        const konverterfund fund = ffmpegsuchen(u);

        QCOMPARE(aufrufe, QStringList{windows ? QStringLiteral("where ffmpeg.exe") : QStringLiteral("which ffmpeg")});
        QCOMPARE(fund.suchergebnis, erwartet);
        QCOMPARE(fund.konverter, QString(konverter).replace(QLatin1String("%cwd%"), QDir(cwd.path()).absolutePath()));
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
        QTest::newRow("fehlt") << "/nirgends/which" << QStringList{"ffmpeg"} << false << -1;
        QTest::newRow("hängt") << "sleep" << QStringList{"30"} << false << -1;
        QTest::newRow("stürzt ab") << "sh" << QStringList{"-c", "kill -SEGV $$"} << false << -1;
    }

    void befehl()
    {
        QFETCH(QString, programm);
        QFETCH(QStringList, argumente);
        QFETCH(bool, gelaufen);
        QFETCH(int, status);

        const ergebnis<int> e = befehlAusfuehren(programm, argumente, std::chrono::milliseconds(3000));
        QCOMPARE(e.ok(), gelaufen);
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
        const ergebnis<int> e = befehlAusfuehren(
            QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 300 & echo $! >'%1'; wait").arg(pids)},
            std::chrono::milliseconds(1500));
        const qint64 dauer = uhr.elapsed();
        QVERIFY(!e);
        QVERIFY2(e.satz().contains(QLatin1String("nicht fertig")), qPrintable(e.satz()));
        QVERIFY2(dauer < 6000, qPrintable(QString::number(dauer)));
        QFile f(pids);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray kind = f.readAll().trimmed();
        QVERIFY(!kind.isEmpty());
        // Gone, or a zombie about to be collected by whoever inherited it.
        const auto lebt = [&] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(kind)));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray s = stat.readAll();
            return s.size() > s.lastIndexOf(')') + 2 && s[s.lastIndexOf(')') + 2] != 'Z';
        };
        QVERIFY2(QTest::qWaitFor([&] { return !lebt(); }, 3000), kind.constData());
    }

    // The whole search on this machine, where ffmpeg is installed.
    void echteSuche()
    {
        QCOMPARE(plattform::betriebssystem(), QStringLiteral("Linux"));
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
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QVERIFY(!ffmpeg.isEmpty());
        QVERIFY(QFile::link(ffmpeg, mitFfmpeg.filePath(QStringLiteral("ffmpeg"))));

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
