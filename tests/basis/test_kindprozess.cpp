// The one runner of child processes, with real processes run through sh: input in, output out
// up to its bound, error output kept up to its own, one deadline, and an owner that cancels.
#include "datei.h"

#include "basis/kindprozess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace std::chrono_literals;
using ende = kindergebnis::ende;

Q_DECLARE_METATYPE(kindergebnis::ende)

namespace {

kindauftrag shell(const QByteArray &befehl)
{
    kindauftrag a;
    a.programm = QStringLiteral("sh");
    a.argumente = {QStringLiteral("-c"), QString::fromUtf8(befehl)};
    return a;
}

} // namespace

class test_kindprozess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ablauf_data()
    {
        QTest::addColumn<QByteArray>("befehl"); // empty: a program that does not exist
        QTest::addColumn<QByteArray>("eingabe");
        QTest::addColumn<qint64>("grenze");
        QTest::addColumn<ende>("art");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("ausgabe");
        QTest::addColumn<qsizetype>("fehlerbytes");
        QTest::addColumn<QString>("satz"); // part of the sentence; empty: there is none

        const qint64 k = 64 * 1024;
        QTest::newRow("Eingabe zurück") << QByteArray("cat") << QByteArray("hallo\nwelt") << k << ende::fertig << 0
                                        << QByteArray("hallo\nwelt") << qsizetype(0) << QString();
        QTest::newRow("ohne Eingabe") << QByteArray("cat; echo fertig") << QByteArray() << k << ende::fertig << 0
                                      << QByteArray("fertig\n") << qsizetype(0) << QString();
        QTest::newRow("Status mit Fehlerzeile") << QByteArray("echo erste >&2; echo 'zweite Zeile' >&2; exit 3") << QByteArray()
                                                << k << ende::fertig << 3 << QByteArray() << qsizetype(19)
                                                << "Das Programm „sh“ endete mit dem Status 3 (zweite Zeile).";
        QTest::newRow("Fehlerausgabe ohne Ende") << QByteArray("head -c 50000000 /dev/zero >&2") << QByteArray() << k
                                                 << ende::fertig << 0 << QByteArray() << qsizetype(64 * 1024) << QString();
        QTest::newRow("genau an der Grenze") << QByteArray("head -c 1000 /dev/zero") << QByteArray() << qint64(1000)
                                             << ende::fertig << 0 << QByteArray(1000, '\0') << qsizetype(0) << QString();
        QTest::newRow("über der Grenze") << QByteArray("head -c 1001 /dev/zero") << QByteArray() << qint64(1000)
                                         << ende::zuVielAusgabe << -1 << QByteArray() << qsizetype(0) << "lieferte mehr als 1,0 kB";
        QTest::newRow("Ausgabe ohne Ende") << QByteArray("cat /dev/zero") << QByteArray() << k << ende::zuVielAusgabe << -1
                                           << QByteArray() << qsizetype(0) << "und wurde beendet";
        QTest::newRow("hängt") << QByteArray("sleep 30") << QByteArray() << k << ende::fristAbgelaufen << -1 << QByteArray()
                               << qsizetype(0) << "war nach 1,5 s nicht fertig und wurde beendet.";
        QTest::newRow("liest nicht") << QByteArray("exec sleep 30") << QByteArray(1 << 20, 'x') << k << ende::fristAbgelaufen
                                     << -1 << QByteArray() << qsizetype(0) << "nicht fertig";
        QTest::newRow("stürzt ab") << QByteArray("kill -SEGV $$") << QByteArray() << k << ende::abgestuerzt << -1
                                   << QByteArray() << qsizetype(0) << "ist abgestürzt.";
        QTest::newRow("fehlt") << QByteArray() << QByteArray() << k << ende::nichtGestartet << -1 << QByteArray()
                               << qsizetype(0) << "lässt sich nicht starten";
    }
    void ablauf()
    {
        QFETCH(QByteArray, befehl);
        QFETCH(QByteArray, eingabe);
        QFETCH(qint64, grenze);
        QFETCH(ende, art);
        QFETCH(int, status);
        QFETCH(QByteArray, ausgabe);
        QFETCH(qsizetype, fehlerbytes);
        QFETCH(QString, satz);

        kindauftrag a = befehl.isEmpty() ? kindauftrag{} : shell(befehl);
        if (befehl.isEmpty())
            a.programm = QStringLiteral("/gibt/es/nicht");
        if (!eingabe.isEmpty())
            a.eingabe = eingabe;
        a.ausgabeGrenze = grenze;
        a.frist = 1500ms;
        QElapsedTimer uhr;
        uhr.start();
        const kindergebnis e = kindprozessAusfuehren(a);
        QVERIFY2(uhr.elapsed() < 8000, qPrintable(QString::number(uhr.elapsed())));
        QCOMPARE(e.art, art);
        QCOMPARE(e.status, status);
        QCOMPARE(e.ausgabe, ausgabe);
        QCOMPARE(e.fehlerausgabe.size(), fehlerbytes);
        QCOMPARE(e.ok(), art == ende::fertig && status == 0);
        QCOMPARE(e.fehler.isEmpty(), satz.isEmpty());
        QVERIFY2(e.fehler.contains(satz), qPrintable(e.fehler));
        // As a result: the output of a run with status 0, else the same sentence.
        const ergebnis<QByteArray> r = kindergebnis(e).alsErgebnis();
        QCOMPARE(r.ok(), e.ok());
        QCOMPARE(r ? *r : QByteArray(), e.ok() ? ausgabe : QByteArray());
        QCOMPARE(r.satz(), e.fehler);
        QCOMPARE(r.art(), fehlschlag::art::allgemein);
    }

    // The owner cancels from another thread: the process and the one it started die at once, and
    // a run that comes later with the same token does not start.
    void abbrechen()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QString pids = ordner.filePath(QStringLiteral("pids"));
        kindauftrag a = shell("sleep 300 & echo $! >'" + pids.toUtf8() + "'; wait");
        a.wer = QStringLiteral("Der Konverter");
        a.frist = 60s;
        kindabbruch abbruch;
        std::thread abbrecher([&] {
            for (int i = 0; i < 1000 && QFile(pids).size() == 0; ++i)
                std::this_thread::sleep_for(10ms);
            abbruch.abbrechen();
        });
        QElapsedTimer uhr;
        uhr.start();
        const kindergebnis e = kindprozessAusfuehren(a, &abbruch);
        abbrecher.join();
        QVERIFY2(uhr.elapsed() < 10000, qPrintable(QString::number(uhr.elapsed())));
        QCOMPARE(e.art, ende::abgebrochen);
        QCOMPARE(e.fehler, QStringLiteral("Der Konverter „sh“ wurde abgebrochen."));
        QCOMPARE(kindergebnis(e).alsErgebnis().art(), fehlschlag::art::abgebrochen);
        QFile f(pids);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray kind = f.readAll().trimmed();
        QVERIFY(QTest::qWaitFor([&] { return !lebt(kind.toInt()); }, 3000));

        QVERIFY(abbruch.abgebrochen());
        QVERIFY(QFile::remove(pids));
        const kindergebnis spaeter = kindprozessAusfuehren(a, &abbruch);
        QCOMPARE(spaeter.art, ende::abgebrochen);
        QVERIFY(!QFile::exists(pids));
    }
};

QTEST_GUILESS_MAIN(test_kindprozess)
#include "test_kindprozess.moc"
