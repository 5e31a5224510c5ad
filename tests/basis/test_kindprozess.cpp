// The one runner of child processes, with real processes (the helper kindhelfer, alike on every
// system): input in, output out up to its bound, error output kept up to its own, one deadline,
// and an owner that cancels; what the child started ends with it.
#include "datei.h"

#include "basis/kindprozess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace basis;

using namespace std::chrono_literals;
using ende = kindergebnis::ende;

// Runs real processes through kindprozessAusfuehren and checks the kindergebnis that comes back
// together with its two conversions, alsErgebnis and alsStatus. The table of ablauf varies input,
// output bound and way of ending for a single child. endetGanz adds a grandchild, whose process id
// travels through a file so that the test can see it die. The declaration here makes the enum
// usable as a column type of these tables.
Q_DECLARE_METATYPE(kindergebnis::ende)

namespace {

// Sets the program and its arguments and leaves the other fields at their defaults, so a test that
// depends on a bound or a deadline sets it itself.
kindauftrag helfer(const QStringList &argumente)
{
    kindauftrag a;
    a.programm = QStringLiteral(KLANGMAL_KINDHELFER);
    a.argumente = argumente;
    return a;
}

} // namespace

class test_kindprozess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ablauf_data()
    {
        QTest::addColumn<QStringList>("befehl"); // empty: a program that does not exist
        QTest::addColumn<QByteArray>("eingabe");
        QTest::addColumn<qint64>("grenze");
        QTest::addColumn<ende>("art");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("ausgabe");
        QTest::addColumn<qsizetype>("fehlerbytes");
        QTest::addColumn<QString>("satz"); // part of the sentence; empty: there is none

        const qint64 k = 64 * 1024;
        QTest::newRow("Eingabe zurück") << QStringList{"zurueck"} << QByteArray("hallo\nwelt") << k << ende::fertig << 0
                                        << QByteArray("hallo\nwelt") << qsizetype(0) << QString();
        // The helper writes after its input has ended, so this row would run into the deadline if
        // a child without input were left with an open standard input.
        QTest::newRow("ohne Eingabe") << QStringList{"fertig"} << QByteArray() << k << ende::fertig << 0
                                      << QByteArray("fertig\n") << qsizetype(0) << QString();
        // 19 bytes are "erste" and "zweite Zeile" with their line ends, 6 + 13; the sentence
        // quotes just the last line.
        QTest::newRow("Status mit Fehlerzeile") << QStringList{"fehler"} << QByteArray() << k << ende::fertig << 3
                                                << QByteArray() << qsizetype(19) << "“ endete mit dem Status 3 (zweite Zeile).";
        // Of 50,000,000 bytes 65,536 are kept, and the run still ends with status 0: the rest has
        // to be read and dropped, as a child facing a full pipe would block.
        QTest::newRow("Fehlerausgabe ohne Ende") << QStringList{"fehlerflut", "50000000"} << QByteArray() << k
                                                 << ende::fertig << 0 << QByteArray() << qsizetype(64 * 1024) << QString();
        QTest::newRow("genau an der Grenze") << QStringList{"nullen", "1000"} << QByteArray() << qint64(1000)
                                             << ende::fertig << 0 << QByteArray(1000, '\0') << qsizetype(0) << QString();
        // One byte more than the row before turns success into zuVielAusgabe, and the output read
        // so far is not handed out.
        QTest::newRow("über der Grenze") << QStringList{"nullen", "1001"} << QByteArray() << qint64(1000)
                                         << ende::zuVielAusgabe << -1 << QByteArray() << qsizetype(0) << "lieferte mehr als 1 kB";
        QTest::newRow("Ausgabe ohne Ende") << QStringList{"nullen", "-1"} << QByteArray() << k << ende::zuVielAusgabe << -1
                                           << QByteArray() << qsizetype(0) << "und wurde beendet";
        QTest::newRow("hängt") << QStringList{"schlafen", "30"} << QByteArray() << k << ende::fristAbgelaufen << -1
                               << QByteArray() << qsizetype(0) << "war nach 1,5 s nicht fertig und wurde beendet.";
        // 1 MiB is more than a pipe usually holds, so writing the input stalls; the deadline has
        // to cover that phase too.
        QTest::newRow("liest nicht") << QStringList{"schlafen", "30"} << QByteArray(1 << 20, 'x') << k
                                     << ende::fristAbgelaufen << -1 << QByteArray() << qsizetype(0) << "nicht fertig";
        QTest::newRow("stürzt ab") << QStringList{"absturz"} << QByteArray() << k << ende::abgestuerzt << -1
                                   << QByteArray() << qsizetype(0) << "ist abgestürzt.";
        QTest::newRow("fehlt") << QStringList{} << QByteArray() << k << ende::nichtGestartet << -1 << QByteArray()
                               << qsizetype(0) << "lässt sich nicht starten";
    }
    void ablauf()
    {
        QFETCH(QStringList, befehl);
        QFETCH(QByteArray, eingabe);
        QFETCH(qint64, grenze);
        QFETCH(ende, art);
        QFETCH(int, status);
        QFETCH(QByteArray, ausgabe);
        QFETCH(qsizetype, fehlerbytes);
        QFETCH(QString, satz);

        kindauftrag a = helfer(befehl);
        // helfer has already put in the real helper, so the row with the empty list replaces it.
        if (befehl.isEmpty())
            a.programm = QStringLiteral("/gibt/es/nicht");
        // For an empty column the field stays unset, which is how a request without input looks.
        if (!eingabe.isEmpty())
            a.eingabe = eingabe;
        a.ausgabeGrenze = grenze;
        // The row "hängt" expects this value in its sentence as "1,5 s"; change both together.
        a.frist = 1500ms;
        QElapsedTimer uhr;
        uhr.start();
        const kindergebnis e = kindprozessAusfuehren(a);
        // Well above the deadline of 1.5 s and well below the 30 s the sleeping helper would take.
        QVERIFY2(uhr.elapsed() < 8000, qPrintable(QString::number(uhr.elapsed())));
        QCOMPARE(e.art, art);
        QCOMPARE(e.status, status);
        QCOMPARE(e.ausgabe, ausgabe);
        QCOMPARE(e.fehlerausgabe.size(), fehlerbytes);
        QCOMPARE(e.ok(), art == ende::fertig && status == 0);
        // As a result: the output of a run with status 0, else the sentence.
        const ergebnis<QByteArray> r = kindergebnis(e).alsErgebnis();
        QCOMPARE(r.ok(), e.ok());
        // The sentence column doubles as the expected success: an empty one stands for a run with
        // status 0.
        QCOMPARE(r.ok(), satz.isEmpty());
        QVERIFY2(r.satz().contains(satz), qPrintable(r.satz()));
        QCOMPARE(r ? *r : QByteArray(), e.ok() ? ausgabe : QByteArray());
        QCOMPARE(r.art(), fehlschlag::art::allgemein);
        // As a status: whatever a run that ended returned, else the same sentence.
        const ergebnis<int> st = e.alsStatus();
        // The two conversions part at status 3: alsErgebnis fails there, alsStatus succeeds with
        // the value 3.
        QCOMPARE(st.ok(), art == ende::fertig);
        QCOMPARE(st ? *st : -1, status);
        QCOMPARE(st.satz(), st ? QString() : r.satz());
    }

    // The owner cancels from another thread, or the time is up: the process and the one it
    // started die at once. A run that comes later with a cancelled token does not start.
    void endetGanz_data()
    {
        QTest::addColumn<bool>("abbrechen");
        QTest::newRow("Abbruch") << true;
        QTest::newRow("Frist") << false;
    }
    void endetGanz()
    {
        QFETCH(bool, abbrechen);
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QString pids = ordner.filePath(QStringLiteral("pids"));
        kindauftrag a = helfer({QStringLiteral("enkel"), pids});
        a.wer = QStringLiteral("Der Konverter");
        // 60 s keep the deadline out of the cancelling case; 3 s leave the child time to start the
        // grandchild and write its id before it is stopped.
        a.frist = abbrechen ? 60s : 3s;
        kindabbruch abbruch;
        std::thread abbrecher([&] {
            // Waits up to 1000 × 10 ms for the id to appear; a cancel before that could end the
            // child while there is no grandchild to check.
            for (int i = 0; i < 1000 && QFile(pids).size() == 0; ++i)
                std::this_thread::sleep_for(10ms);
            if (abbrechen)
                abbruch.abbrechen();
        });
        QElapsedTimer uhr;
        uhr.start();
        const kindergebnis e = kindprozessAusfuehren(a, &abbruch);
        // Joined before the first check, because a failing QVERIFY returns from the function and
        // destroying a joinable std::thread terminates the program.
        abbrecher.join();
        QVERIFY2(uhr.elapsed() < 10000, qPrintable(QString::number(uhr.elapsed())));
        QCOMPARE(e.art, abbrechen ? ende::abgebrochen : ende::fristAbgelaufen);
        const ergebnis<QByteArray> r = kindergebnis(e).alsErgebnis();
        QVERIFY2(r.satz().startsWith(QStringLiteral("Der Konverter „")), qPrintable(r.satz()));
        QVERIFY2(r.satz().endsWith(abbrechen ? QStringLiteral("“ wurde abgebrochen.") : QStringLiteral("und wurde beendet.")),
                 qPrintable(r.satz()));
        QCOMPARE(r.art(), abbrechen ? fehlschlag::art::abgebrochen : fehlschlag::art::allgemein);
        QFile f(pids);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray enkel = f.readAll().trimmed();
        QVERIFY(!enkel.isEmpty());
        // A killed process may take a moment to disappear, so its end is polled for up to 3 s.
        QVERIFY2(QTest::qWaitFor([&] { return !lebt(enkel.toLongLong()); }, 3000), enkel.constData());

        if (!abbrechen)
            return;
        QVERIFY(abbruch.abgebrochen());
        // Windows does not remove a file that is still held open here.
        f.close();
        QVERIFY(QFile::remove(pids));
        // The token stays cancelled after its first use; a helper that started all the same would
        // write the removed file again.
        const kindergebnis spaeter = kindprozessAusfuehren(a, &abbruch);
        QCOMPARE(spaeter.art, ende::abgebrochen);
        QVERIFY(!QFile::exists(pids));
    }
};

QTEST_GUILESS_MAIN(test_kindprozess)
#include "test_kindprozess.moc"
