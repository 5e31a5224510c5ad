// The recovery journal: what a session writes comes back, a journal cut anywhere in its last
// record gives every record before it, and only journals of sessions that are gone are offered.
#include "erhalt/journal.h"
#include "erhalt/journalschreiber.h"
#include "ton/klang.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <thread>

namespace {

std::vector<journalquelle> zweiBilder()
{
    return {{QStringLiteral("/bilder/a.jpg"), 1000, 17, 1, 0}, {QStringLiteral("/bilder/alt.html"), 5000, 18, 2, 3}};
}

journalpunkt eintrag(quint64 kennung, int foto, double h, const char *farbe, QByteArray mp3)
{
    journalpunkt p;
    p.kennung = kennung;
    p.fotonummer = foto;
    p.horizontal = h;
    p.vertikal = 1.0 / 3.0;
    p.farbe = QString::fromLatin1(farbe);
    p.mp3 = std::move(mp3);
    return p;
}

void schreiben(const QString &pfad, const QByteArray &bytes)
{
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The second session of `verwaist`: this program again, started with --zweite-sitzung ORDNER. It
// writes one record, says so and waits to be killed.
int zweiteSitzung(const QString &ordner)
{
    journalschreiber j(ordner, zweiBilder());
    j.punkt(eintrag(3, 1, 0.5, "#00a000", "verloren geglaubt"));
    j.abwarten();
    std::fputs("geschrieben\n", stdout);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::minutes(5));
    return 1;
}

} // namespace

class test_journal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A session's records come back in the order the points were placed, removals applied,
    // positions bit for bit, recordings byte for byte.
    void zurueck()
    {
        QTemporaryDir ordner;
        QString pfad;
        {
            journalschreiber j(ordner.path(), zweiBilder());
            QVERIFY(!QFile::exists(j.pfad())); // nothing recorded yet, no file
            j.punkt(eintrag(4, 2, 0.1, "#00a000", "zwei"));
            j.punkt(eintrag(3, 0, 0.45238095238095238, "#a00000", QByteArray(300000, 'x')));
            j.entfernt(1); // a point the page brought
            journalpunkt ohneMp3 = eintrag(5, 1, -0.0, "#a00000", {});
            ohneMp3.pcm = QByteArray("\x01\x00\xff\x7f", 4);
            j.punkt(ohneMp3);
            j.punkt(eintrag(6, 1, 0.9, "#a00000", "weg"));
            j.entfernt(6);
            j.entfernt(7); // removed while it was still encoding: its recording never arrives …
            j.punkt(eintrag(7, 1, 0.8, "#a00000", "spät")); // … or arrives after the removal
            j.abwarten();
            QVERIFY2(j.fehler().isEmpty(), qPrintable(j.fehler()));
            pfad = j.pfad();
        }
        const journalinhalt i = journalLesen(pfad);
        QVERIFY2(i.fehler.isEmpty(), qPrintable(i.fehler));
        QVERIFY(!i.abgeschnitten);
        QCOMPARE(i.quellen.size(), size_t(2));
        QCOMPARE(i.quellen[1].pfad, QStringLiteral("/bilder/alt.html"));
        QCOMPARE(i.quellen[1].groesse, 5000);
        QCOMPARE(i.quellen[1].geaendert, 18);
        QCOMPARE(i.quellen[1].fotos, 2);
        QCOMPARE(i.quellen[1].punkte, 3);
        QCOMPARE(i.entfernteQuellpunkte, std::set<quint64>{1});
        QCOMPARE(i.punkte.size(), size_t(3));
        QCOMPARE(i.punkte[0].kennung, quint64(3));
        QCOMPARE(i.punkte[0].horizontal, 0.45238095238095238);
        QCOMPARE(i.punkte[0].vertikal, 1.0 / 3.0);
        QCOMPARE(i.punkte[0].mp3, QByteArray(300000, 'x'));
        QCOMPARE(i.punkte[1].kennung, quint64(4));
        QCOMPARE(i.punkte[1].farbe, QStringLiteral("#00a000"));
        QCOMPARE(i.punkte[1].fotonummer, 2);
        QCOMPARE(i.punkte[2].kennung, quint64(5));
        QVERIFY(std::signbit(i.punkte[2].horizontal));
        QVERIFY(i.punkte[2].mp3.isEmpty());
        QCOMPARE(i.punkte[2].pcm, QByteArray("\x01\x00\xff\x7f", 4));
    }

    // A crash mid-write leaves the last record short at any byte: every record before it counts.
    void abgeschnitten()
    {
        QTemporaryDir ordner;
        const QByteArray vorher = journalsatz::anfang() + journalsatz::kopf(zweiBilder())
                                  + journalsatz::punkt(eintrag(3, 0, 0.25, "#a00000", "eins"))
                                  + journalsatz::entfernt(0);
        const QByteArray letzter = journalsatz::punkt(eintrag(4, 1, 0.75, "#00a000", QByteArray(1000, 'z')));
        const QString pfad = ordner.filePath(QStringLiteral("x.journal"));
        for (qsizetype n = 0; n < letzter.size(); ++n) {
            schreiben(pfad, vorher + letzter.left(n));
            const journalinhalt i = journalLesen(pfad);
            QVERIFY2(i.fehler.isEmpty(), qPrintable(i.fehler));
            QCOMPARE(i.abgeschnitten, n > 0);
            QCOMPARE(i.punkte.size(), size_t(1));
            QCOMPARE(i.punkte[0].mp3, QByteArray("eins"));
            QCOMPARE(i.entfernteQuellpunkte, std::set<quint64>{0});
        }
        // A damaged byte in the middle: the records after it are not trusted.
        QByteArray kaputt = vorher + letzter;
        kaputt[vorher.size() - 3] = char(kaputt[vorher.size() - 3] ^ 0x40);
        schreiben(pfad, kaputt);
        const journalinhalt i = journalLesen(pfad);
        QVERIFY(i.abgeschnitten);
        QCOMPARE(i.punkte.size(), size_t(1));
        QVERIFY(i.entfernteQuellpunkte.empty());
        // The header itself cut off: nothing to restore, and no false alarm.
        schreiben(pfad, journalsatz::anfang() + journalsatz::kopf(zweiBilder()).left(10));
        QVERIFY(journalLesen(pfad).punkte.empty());
        schreiben(pfad, "<html>kein Journal");
        QVERIFY(!journalLesen(pfad).fehler.isEmpty());
    }

    // A save makes the journal go; the next record starts a new one from the page just written.
    void nachDemSpeichern()
    {
        QTemporaryDir ordner;
        journalschreiber j(ordner.path(), zweiBilder());
        j.punkt(eintrag(3, 0, 0.25, "#a00000", "eins"));
        j.abwarten();
        QVERIFY(QFile::exists(j.pfad()));
        j.neuBeginnen({{QStringLiteral("/arbeit/feedback.html"), 9000, 20, 3, 4}});
        j.abwarten();
        QVERIFY(!QFile::exists(j.pfad()));
        j.entfernt(2);
        j.abwarten();
        const journalinhalt i = journalLesen(j.pfad());
        QCOMPARE(i.quellen.size(), size_t(1));
        QCOMPARE(i.quellen[0].pfad, QStringLiteral("/arbeit/feedback.html"));
        QVERIFY(i.punkte.empty());
        QCOMPARE(i.entfernteQuellpunkte, std::set<quint64>{2});
        j.verwerfen();
        j.abwarten();
        QVERIFY(!QFile::exists(j.pfad()));
    }

    // A recording handed over as its worker left it: the MP3 out of its data URL, or the samples
    // when the encoding failed, or neither when the capture failed; the bytes made on the thread.
    void aufnahmeAlsSatz()
    {
        QTemporaryDir ordner;
        journalschreiber j(ordner.path(), zweiBilder());
        const QByteArray mp3("\xff\xfb\x90\x00 sonst beliebig", 20);
        j.aufnahme(eintrag(3, 0, 0.25, "#a00000", {}), std::make_shared<const QByteArray>("data:audio/mp3;base64," + mp3.toBase64()),
                   std::make_shared<const klang>(klang{{1, 2, 3}}));
        j.aufnahme(eintrag(4, 1, 0.5, "#00a000", {}), nullptr, std::make_shared<const klang>(klang{{-32768, 0, 32767}}));
        j.aufnahme(eintrag(5, 1, 0.75, "#a00000", {}), nullptr, nullptr);
        j.abwarten();
        const journalinhalt i = journalLesen(j.pfad());
        QCOMPARE(i.punkte.size(), size_t(3));
        QCOMPARE(i.punkte[0].mp3, mp3);
        QVERIFY(i.punkte[0].pcm.isEmpty());
        QVERIFY(i.punkte[1].mp3.isEmpty());
        const std::vector<qint16> samples{-32768, 0, 32767};
        QCOMPARE(i.punkte[1].pcm, QByteArray(reinterpret_cast<const char *>(samples.data()), 6));
        QVERIFY(i.punkte[2].mp3.isEmpty() && i.punkte[2].pcm.isEmpty());
    }

    // A restored journal goes once the new one holds its points, and not before; its lock with it.
    void altesEntfernen()
    {
        QTemporaryDir ordner;
        const QString alt = QDir(ordner.path()).filePath(QStringLiteral("1-1.journal"));
        schreiben(alt, journalsatz::anfang() + journalsatz::kopf(zweiBilder()) + journalsatz::punkt(eintrag(3, 0, 0.25, "#a00000", "alt")));
        std::vector<verwaistesjournal> w = verwaisteJournale(ordner.path());
        QCOMPARE(w.size(), size_t(1));
        std::weak_ptr<QLockFile> sperre = w[0].sperre;
        journalschreiber j(ordner.path(), zweiBilder());
        j.punkt(eintrag(3, 0, 0.25, "#a00000", "neu"));
        j.altesEntfernen(w[0].pfad, std::move(w[0].sperre));
        j.abwarten();
        QVERIFY(!QFile::exists(alt));
        QVERIFY(sperre.expired());
        QVERIFY(!QFile::exists(QDir(ordner.path()).filePath(QStringLiteral("1-1.lock"))));
        QCOMPARE(journalLesen(j.pfad()).punkte.front().mp3, QByteArray("neu"));
    }

    // Only the journals of sessions that are gone are offered: a running session's is not, an
    // empty one is cleared away, and two sessions at once keep separate journals.
    void verwaist()
    {
        QTemporaryDir ordner;
        journalschreiber laufend(ordner.path(), zweiBilder());
        laufend.punkt(eintrag(3, 0, 0.25, "#a00000", "läuft"));
        laufend.abwarten();

        // A second session in a process that is killed once its record is written: its lock
        // stays behind, held by no one.
        QProcess zweite;
        zweite.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--zweite-sitzung"), ordner.path()});
        QVERIFY(zweite.waitForReadyRead(30000));
        QCOMPARE(zweite.readAllStandardOutput().trimmed(), QByteArray("geschrieben"));
        zweite.kill();
        QVERIFY(zweite.waitForFinished(10000));
        QCOMPARE(zweite.exitStatus(), QProcess::CrashExit);

        // A third whose journal holds nothing to restore.
        schreiben(QDir(ordner.path()).filePath(QStringLiteral("1-1.journal")),
                  journalsatz::anfang() + journalsatz::kopf(zweiBilder()));

        const std::vector<verwaistesjournal> w = verwaisteJournale(ordner.path());
        QCOMPARE(w.size(), size_t(1));
        QVERIFY(w[0].pfad != laufend.pfad());
        const journalinhalt i = journalLesen(w[0].pfad);
        QCOMPARE(i.punkte.size(), size_t(1));
        QCOMPARE(i.punkte[0].mp3, QByteArray("verloren geglaubt"));
        QVERIFY(!QFile::exists(QDir(ordner.path()).filePath(QStringLiteral("1-1.journal"))));
        // While one start holds it, another does not get it too.
        QVERIFY(verwaisteJournale(ordner.path()).empty());
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--zweite-sitzung") == 0)
        return zweiteSitzung(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    test_journal t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "test_journal.moc"
