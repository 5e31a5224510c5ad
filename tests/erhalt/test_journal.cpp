// The recovery journal: what a session writes comes back, a journal cut anywhere in its last
// record gives every record before it, a damaged one gives every record that is whole, and only
// journals of sessions that are gone are offered, whatever their lock files hold.
#include "zweiterlauf.h"

#include "erhalt/journal.h"
#include "journale.h"
#include "erhalt/journalschreiber.h"
#include "ton/klang.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <thread>

using namespace erhalt;

namespace {

std::vector<journalquelle> zweiBilder()
{
    return {{QStringLiteral("/bilder/a.jpg"), 1000, 17, 1, 0}, {QStringLiteral("/bilder/alt.html"), 5000, 18, 2, 3}};
}

journalpunkt eintrag(quint64 kennung, int foto, double h, const QString &farbe, QByteArray mp3)
{
    journalpunkt p;
    p.kennung = kennung;
    p.fotonummer = foto;
    p.horizontal = h;
    p.vertikal = 1.0 / 3.0;
    p.farbe = farbe;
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
int zweiteSitzung(const QStringList &argumente)
{
    journalschreiber j(argumente.value(0), zweiBilder());
    j.punkt(eintrag(3, 1, 0.5, modell::gruenDunkel, "verloren geglaubt"));
    j.abwarten();
    std::fputs("geschrieben\n", stdout);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::minutes(5));
    return 1;
}

// A file's time of the last change, `sekunden` ago.
void alt(const QString &pfad, int sekunden)
{
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-sekunden), QFileDevice::FileModificationTime));
}

// A journal as the first version of the program wrote it: the sources without checksums, once.
QByteArray ersteVersion(const std::vector<journalquelle> &quellen, const journalpunkt &p)
{
    QByteArray kopf;
    QDataStream d(&kopf, QIODevice::WriteOnly);
    d.setVersion(QDataStream::Qt_6_4);
    d << qint8('K') << quint32(quellen.size());
    for (const journalquelle &q : quellen)
        d << q.pfad << q.groesse << q.geaendert << qint32(q.fotos) << qint32(q.punkte);
    QByteArray satz;
    QDataStream s(&satz, QIODevice::WriteOnly);
    s << quint32(kopf.size());
    satz += QCryptographicHash::hash(kopf, QCryptographicHash::Md5) + kopf;
    return "Klangmal-Wiederherstellung 1\n" + satz + journalsatz::punkt(p);
}

enum class schaden { ersterKopf, beideKoepfe, ersterPunkt, ersteZeile, neueVersion, keinJournal };

} // namespace

Q_DECLARE_METATYPE(schaden)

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
            j.punkt(eintrag(4, 2, 0.1, modell::gruenDunkel, "zwei"));
            j.punkt(eintrag(3, 0, 0.45238095238095238, modell::rotDunkel, QByteArray(300000, 'x')));
            j.entfernt(1); // a point the page brought
            journalpunkt ohneMp3 = eintrag(5, 1, -0.0, modell::rotDunkel, {});
            ohneMp3.pcm = QByteArray("\x01\x00\xff\x7f", 4);
            j.punkt(ohneMp3);
            j.punkt(eintrag(6, 1, 0.9, modell::rotDunkel, "weg"));
            j.entfernt(6);
            j.entfernt(7); // removed while it was still encoding: its recording never arrives …
            j.punkt(eintrag(7, 1, 0.8, modell::rotDunkel, "spät")); // … or arrives after the removal
            j.abwarten();
            QVERIFY2(j.fehler().isEmpty(), qPrintable(j.fehler()));
            pfad = j.pfad();
        }
        const basis::ergebnis<journalinhalt> gelesen = journalLesen(pfad);
        QVERIFY2(gelesen, qPrintable(gelesen.satz()));
        const journalinhalt &i = *gelesen;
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
        QCOMPARE(i.punkte[1].farbe, modell::gruenDunkel);
        QCOMPARE(i.punkte[1].fotonummer, 2);
        QCOMPARE(i.punkte[2].kennung, quint64(5));
        QVERIFY(std::signbit(i.punkte[2].horizontal));
        QVERIFY(i.punkte[2].mp3.isEmpty());
        QCOMPARE(i.punkte[2].pcm, QByteArray("\x01\x00\xff\x7f", 4));
        // The removed recordings stay readable for an undo, oldest removal first.
        QCOMPARE(i.entfernteAufnahmen.size(), size_t(2));
        QCOMPARE(i.entfernteAufnahmen[0].mp3, QByteArray("weg"));
        QCOMPARE(i.entfernteAufnahmen[1].mp3, QByteArray("spät"));
    }

    // An undone removal counts the point again, at its number, with the bytes written before
    // its removal; removed again, it is gone again. A source's point comes back as the source's.
    void rueckgaengigGemacht()
    {
        QTemporaryDir ordner;
        QString pfad;
        {
            journalschreiber j(ordner.path(), zweiBilder());
            j.punkt(eintrag(3, 0, 0.25, modell::rotDunkel, "eins"));
            j.punkt(eintrag(4, 0, 0.5, modell::rotDunkel, "zwei"));
            j.punkt(eintrag(5, 0, 0.75, modell::rotDunkel, "drei"));
            j.entfernt(3);
            j.entfernt(4);
            j.entfernt(5);
            j.entfernt(1);
            j.zurueck(3);
            j.zurueck(1);
            j.zurueck(5);
            j.entfernt(5);
            j.zurueck(9); // never removed: changes nothing
            j.abwarten();
            QVERIFY2(j.fehler().isEmpty(), qPrintable(j.fehler()));
            pfad = j.pfad();
        }
        const basis::ergebnis<journalinhalt> gelesen = journalLesen(pfad);
        QVERIFY2(gelesen, qPrintable(gelesen.satz()));
        QCOMPARE(gelesen->beschaedigt, 0);
        QCOMPARE(gelesen->punkte.size(), size_t(1));
        QCOMPARE(gelesen->punkte[0].kennung, quint64(3));
        QCOMPARE(gelesen->punkte[0].mp3, QByteArray("eins"));
        QVERIFY(gelesen->entfernteQuellpunkte.empty());
        QCOMPARE(gelesen->entfernt, (std::set<quint64>{4, 5}));
        QCOMPARE(gelesen->entfernteAufnahmen.size(), size_t(2));
        QCOMPARE(gelesen->entfernteAufnahmen[0].mp3, QByteArray("zwei"));
        QCOMPARE(gelesen->entfernteAufnahmen[1].mp3, QByteArray("drei")); // removed last
        QVERIFY(gelesen->nachLetzterSeite);
    }

    // A crash mid-write leaves the last record short at any byte: every record before it counts.
    void abgeschnitten()
    {
        QTemporaryDir ordner;
        const QByteArray vorher = journalsatz::anfang() + journalsatz::kopf(zweiBilder())
                                  + journalsatz::punkt(eintrag(3, 0, 0.25, modell::rotDunkel, "eins"))
                                  + journalsatz::entfernt(0);
        const QByteArray letzter = journalsatz::punkt(eintrag(4, 1, 0.75, modell::gruenDunkel, QByteArray(1000, 'z')));
        const QString pfad = ordner.filePath(QStringLiteral("x.journal"));
        for (qsizetype n = 0; n < letzter.size(); ++n) {
            schreiben(pfad, vorher + letzter.left(n));
            const basis::ergebnis<journalinhalt> gelesen = journalLesen(pfad);
            QVERIFY2(gelesen, qPrintable(gelesen.satz()));
            const journalinhalt &i = *gelesen;
            QCOMPARE(i.abgeschnitten, n > 0);
            QCOMPARE(i.punkte.size(), size_t(1));
            QCOMPARE(i.punkte[0].mp3, QByteArray("eins"));
            QCOMPARE(i.entfernteQuellpunkte, std::set<quint64>{0});
        }
        // A damaged byte in the middle: that record is passed over, the ones after it count.
        QByteArray kaputt = vorher + letzter;
        kaputt[vorher.size() - 3] = char(kaputt[vorher.size() - 3] ^ 0x40);
        schreiben(pfad, kaputt);
        const journalinhalt i = journalOderLeer(pfad);
        QVERIFY(!i.abgeschnitten);
        QCOMPARE(i.beschaedigt, 1);
        QCOMPARE(i.punkte.size(), size_t(2));
        QCOMPARE(i.punkte[1].mp3, QByteArray(1000, 'z'));
        QVERIFY(i.entfernteQuellpunkte.empty());
        // The header itself cut off: nothing to restore, and no false alarm.
        schreiben(pfad, journalsatz::anfang() + journalsatz::kopf(zweiBilder()).left(10));
        QVERIFY(journalOderLeer(pfad).punkte.empty());
        schreiben(pfad, "<html>kein Journal");
        QVERIFY(!journalLesen(pfad));
    }

    // One byte flipped where it hurts most: whatever is whole is read, and the damage is counted;
    // what cannot be read at all says why.
    void beschaedigt_data()
    {
        QTest::addColumn<schaden>("wo");
        QTest::addColumn<int>("punkte");
        QTest::addColumn<bool>("lesbar");
        QTest::newRow("erste Kopie der Quellen") << schaden::ersterKopf << 2 << true;
        QTest::newRow("beide Kopien der Quellen") << schaden::beideKoepfe << 0 << false;
        QTest::newRow("erster Punkt") << schaden::ersterPunkt << 1 << true;
        QTest::newRow("erste Zeile") << schaden::ersteZeile << 2 << true;
        QTest::newRow("eine neuere Version") << schaden::neueVersion << 0 << false;
        QTest::newRow("keine Wiederherstellungsdatei") << schaden::keinJournal << 0 << false;
    }
    void beschaedigt()
    {
        QFETCH(schaden, wo);
        QFETCH(int, punkte);
        QFETCH(bool, lesbar);
        QTemporaryDir ordner;
        QString pfad;
        {
            journalschreiber j(ordner.path(), zweiBilder());
            j.punkt(eintrag(3, 0, 0.25, modell::rotDunkel, "eins"));
            j.punkt(eintrag(4, 2, 0.75, modell::gruenDunkel, "zwei"));
            j.abwarten();
            pfad = j.pfad();
        }
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray b = f.readAll();
        f.close();
        const qsizetype zeile = journalsatz::anfang().size();
        const qsizetype kopf = journalsatz::kopf(zweiBilder()).size();
        switch (wo) {
        case schaden::ersterKopf:
            b[zeile + kopf / 2] = char(b[zeile + kopf / 2] ^ 0x08);
            break;
        case schaden::beideKoepfe:
            b[zeile + kopf / 2] = char(b[zeile + kopf / 2] ^ 0x08);
            b[zeile + kopf + kopf / 2] = char(b[zeile + kopf + kopf / 2] ^ 0x08);
            break;
        case schaden::ersterPunkt:
            b[zeile + 2 * kopf + 40] = char(b[zeile + 2 * kopf + 40] ^ 0x01);
            break;
        case schaden::ersteZeile:
            b[3] = 'X';
            break;
        case schaden::neueVersion:
            b.replace(0, zeile, "Klangmal-Wiederherstellung 9\n");
            break;
        case schaden::keinJournal:
            b = "<html>kein Journal";
            break;
        }
        schreiben(pfad, b);
        const basis::ergebnis<journalinhalt> gelesen = journalLesen(pfad);
        QCOMPARE(gelesen.ok(), lesbar);
        const journalinhalt i = gelesen ? *gelesen : journalinhalt{};
        QCOMPARE(int(i.punkte.size()), punkte);
        if (punkte == 1)
            QCOMPARE(i.punkte[0].mp3, QByteArray("zwei"));
        if (lesbar) {
            QCOMPARE(i.beschaedigt, 1);
            QCOMPARE(i.quellen.size(), size_t(2));
        }

        // The start keeps a copy aside, names it, and offers what could be read.
        QStringList hinweise;
        const std::vector<verwaistesjournal> w = verwaisteJournale(ordner.path(), &hinweise);
        QCOMPARE(int(w.size()), lesbar ? 1 : 0);
        const QStringList kopien = QDir(ordner.path()).entryList({QStringLiteral("*.beschaedigt")}, QDir::Files);
        QCOMPARE(kopien.size(), 1);
        QCOMPARE(hinweise.size(), 1);
        QVERIFY2(hinweise.front().contains(kopien.front()), qPrintable(hinweise.front()));
        QFile kopie(QDir(ordner.path()).filePath(kopien.front()));
        QVERIFY(kopie.open(QIODevice::ReadOnly));
        QCOMPARE(kopie.readAll(), b);
        QCOMPARE(QFile::exists(pfad), lesbar);
    }

    // A journal of the first version still comes back.
    void ersteVersionLesbar()
    {
        QTemporaryDir ordner;
        const QString pfad = ordner.filePath(QStringLiteral("1-1.journal"));
        schreiben(pfad, ersteVersion(zweiBilder(), eintrag(3, 1, 0.5, modell::rotDunkel, "alt")));
        const basis::ergebnis<journalinhalt> gelesen = journalLesen(pfad);
        QVERIFY2(gelesen, qPrintable(gelesen.satz()));
        const journalinhalt &i = *gelesen;
        QCOMPARE(i.beschaedigt, 0);
        QCOMPARE(i.quellen.size(), size_t(2));
        QCOMPARE(i.quellen[1].punkte, 3);
        QVERIFY(!i.quellen[1].pruefsumme);
        QCOMPARE(i.punkte.size(), size_t(1));
        QCOMPARE(i.punkte[0].mp3, QByteArray("alt"));
    }

    // A source's checksum arrives after the first record; a page written names its points. Both
    // come back, and a page still as written makes the journal nothing to offer.
    void seitenUndSummen()
    {
        QTemporaryDir ordner;
        journalschreiber j(ordner.path(), zweiBilder());
        j.quellsumme(0, 11); // before the first record: into the sources written with it
        j.punkt(eintrag(3, 0, 0.25, modell::rotDunkel, "eins"));
        j.quellsumme(1, 0x1234567890abcdefull);
        const QString seite = ordner.filePath(QStringLiteral("feedback.html"));
        schreiben(seite, "eine Seite");
        const QFileInfo info(seite);
        j.seite({{seite, info.size(), info.lastModified().toMSecsSinceEpoch(), 3, 2, 77}, {0, 3}});
        j.abwarten();
        journalinhalt i = journalOderLeer(j.pfad());
        QCOMPARE(i.quellen[0].pruefsumme, std::optional<quint64>(11));
        QCOMPARE(i.quellen[1].pruefsumme, std::optional<quint64>(0x1234567890abcdefull));
        QCOMPARE(i.seiten.size(), size_t(1));
        QCOMPARE(i.seiten[0].datei.pfad, seite);
        QCOMPARE(i.seiten[0].datei.pruefsumme, std::optional<quint64>(77));
        QCOMPARE(i.seiten[0].kennungen, (std::vector<quint64>{0, 3}));
        QVERIFY(!i.nachLetzterSeite);

        // Killed now: the page holds everything, nothing is offered, and the journal goes.
        std::vector<verwaistesjournal> w;
        {
            // As a later start sees it: the writer's lock released, as a dead process releases it.
            journalschreiber *weg = new journalschreiber(ordner.path(), zweiBilder());
            delete weg;
        }
        const QString kopie = ordner.filePath(QStringLiteral("1-1.journal"));
        QVERIFY(QFile::copy(j.pfad(), kopie));
        w = verwaisteJournale(ordner.path());
        QVERIFY(w.empty());
        QVERIFY(!QFile::exists(kopie));

        // A removal after the page: offered.
        j.entfernt(3);
        j.abwarten();
        QVERIFY(QFile::copy(j.pfad(), kopie));
        QVERIFY(journalOderLeer(kopie).nachLetzterSeite);
        QCOMPARE(verwaisteJournale(ordner.path()).size(), size_t(1));
    }

    // Whatever a left lock holds, a journal whose session is gone is offered: an empty or
    // unreadable lock (a power cut) once it is not brand new or its age is unknown, another computer's once it has not
    // been refreshed for a long time. Fresh ones may belong to a session that runs.
    void sperren_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<int>("alter");
        QTest::addColumn<bool>("angeboten");
        const QByteArray fremd = "4242\nklangmal\nanderer-rechner.example\n";
        QTest::newRow("leer") << QByteArray() << 60 << true;
        QTest::newRow("leer, eben angelegt") << QByteArray() << 0 << false;
        // A power cut, then a clock a day behind: the lock seems written tomorrow.
        QTest::newRow("leer, Uhr geht nach") << QByteArray() << -86400 << true;
        QTest::newRow("Unsinn") << QByteArray("\x93\x01zzz\n\n\xff", 8) << 60 << true;
        QTest::newRow("anderer Rechner, lange still") << fremd << 3600 << true;
        QTest::newRow("anderer Rechner, eben aufgefrischt") << fremd << 5 << false;
        QTest::newRow("dieser Rechner, Prozess fort") << QByteArray("999999999\nklangmal\n" + QSysInfo::machineHostName().toUtf8() + "\n") << 0 << true;
    }
    void sperren()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(int, alter);
        QFETCH(bool, angeboten);
        QTemporaryDir ordner;
        schreiben(ordner.filePath(QStringLiteral("7-7.journal")),
                  journalsatz::anfang() + journalsatz::kopf(zweiBilder()) + journalsatz::punkt(eintrag(3, 0, 0.25, modell::rotDunkel, "eins")));
        const QString sperre = ordner.filePath(QStringLiteral("7-7.lock"));
        schreiben(sperre, inhalt);
        alt(sperre, alter);
        const std::vector<verwaistesjournal> w = verwaisteJournale(ordner.path());
        QCOMPARE(w.size(), size_t(angeboten ? 1 : 0));
        if (angeboten)
            QVERIFY(w[0].sperre && w[0].sperre->isLocked());
    }

    // Locks of sessions that are gone and left no journal go at a later start; a running one's stays.
    void alteSperrenAufgeraeumt()
    {
        QTemporaryDir ordner;
        journalschreiber laufend(ordner.path(), zweiBilder());
        schreiben(ordner.filePath(QStringLiteral("5-5.lock")), "999999999\nklangmal\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        schreiben(ordner.filePath(QStringLiteral("6-6.lock")), {});
        alt(ordner.filePath(QStringLiteral("6-6.lock")), 60);
        QVERIFY(verwaisteJournale(ordner.path()).empty());
        const QStringList uebrig = QDir(ordner.path()).entryList({QStringLiteral("*.lock")}, QDir::Files);
        QCOMPARE(uebrig.size(), 1);
        QCOMPARE(ordner.filePath(uebrig.front()), QString(laufend.pfad()).replace(QStringLiteral(".journal"), QStringLiteral(".lock")));
    }

    // A save makes the journal go; the next record starts a new one from the page just written.
    void nachDemSpeichern()
    {
        QTemporaryDir ordner;
        journalschreiber j(ordner.path(), zweiBilder());
        j.punkt(eintrag(3, 0, 0.25, modell::rotDunkel, "eins"));
        j.abwarten();
        QVERIFY(QFile::exists(j.pfad()));
        j.neuBeginnen({{QStringLiteral("/arbeit/feedback.html"), 9000, 20, 3, 4}});
        j.abwarten();
        QVERIFY(!QFile::exists(j.pfad()));
        j.entfernt(2);
        j.abwarten();
        const journalinhalt i = journalOderLeer(j.pfad());
        QCOMPARE(i.quellen.size(), size_t(1));
        QCOMPARE(i.quellen[0].pfad, QStringLiteral("/arbeit/feedback.html"));
        QVERIFY(i.punkte.empty());
        QCOMPARE(i.entfernteQuellpunkte, std::set<quint64>{2});
        j.verwerfen();
        j.abwarten();
        QVERIFY(!QFile::exists(j.pfad()));
    }

    // A recording handed over as its worker left it: its MP3, or the samples
    // when the encoding failed, or neither when the capture failed; the bytes made on the thread.
    void aufnahmeAlsSatz()
    {
        QTemporaryDir ordner;
        journalschreiber j(ordner.path(), zweiBilder());
        const QByteArray mp3("\xff\xfb\x90\x00 sonst beliebig", 20);
        j.aufnahme(eintrag(3, 0, 0.25, modell::rotDunkel, {}), mp3,
                   std::make_shared<const ton::klang>(ton::klang{{1, 2, 3}}));
        j.aufnahme(eintrag(4, 1, 0.5, modell::gruenDunkel, {}), {}, std::make_shared<const ton::klang>(ton::klang{{-32768, 0, 32767}}));
        j.aufnahme(eintrag(5, 1, 0.75, modell::rotDunkel, {}), {}, nullptr);
        j.abwarten();
        const journalinhalt i = journalOderLeer(j.pfad());
        QCOMPARE(i.punkte.size(), size_t(3));
        QCOMPARE(i.punkte[0].mp3, mp3);
        QVERIFY(i.punkte[0].pcm.isEmpty());
        QVERIFY(i.punkte[1].mp3.isEmpty());
        const std::vector<qint16> samples{-32768, 0, 32767};
        QCOMPARE(i.punkte[1].pcm, QByteArray(reinterpret_cast<const char *>(samples.data()), 6));
        QVERIFY(i.punkte[2].mp3.isEmpty() && i.punkte[2].pcm.isEmpty());
    }

    // A journal that cannot be written says so once, whatever is handed over after the first
    // failure: the session shows that one sentence.
    void scheiternEinmal()
    {
        QTemporaryDir ordner;
        const QString datei = ordner.filePath(QStringLiteral("keinordner"));
        schreiben(datei, "eine Datei, wo der Ordner sein sollte");
        journalschreiber j(datei, zweiBilder());
        QSignalSpy gescheitert(&j, &journalschreiber::gescheitert);
        j.punkt(eintrag(3, 0, 0.25, modell::rotDunkel, "eins"));
        j.punkt(eintrag(4, 0, 0.5, modell::rotDunkel, "zwei"));
        j.abwarten();
        QCOMPARE(gescheitert.size(), 1);
        QCOMPARE(gescheitert.front().front().toString(), j.fehler());
        QVERIFY2(j.fehler().contains(QStringLiteral("an seiner Stelle liegt eine Datei")), qPrintable(j.fehler()));
    }

    // A recording written as samples the moment its capture ends, then as MP3 once encoded: one
    // point, the MP3 in place of the samples. A page written between the two holds it, and the
    // MP3 arriving after the page is no work that page lacks.
    void erstKlangDannMp3()
    {
        QTemporaryDir ordner;
        journalschreiber j(ordner.path(), zweiBilder());
        const std::vector<qint16> samples{-5, 0, 5};
        j.aufnahme(eintrag(3, 0, 0.25, modell::rotDunkel, {}), nullptr, std::make_shared<const ton::klang>(ton::klang{samples}));
        j.abwarten();
        journalinhalt i = journalOderLeer(j.pfad());
        QCOMPARE(i.punkte.size(), size_t(1));
        QCOMPARE(i.punkte[0].pcm, QByteArray(reinterpret_cast<const char *>(samples.data()), 6));

        const QString seite = ordner.filePath(QStringLiteral("feedback.html"));
        schreiben(seite, "eine Seite");
        const QFileInfo info(seite);
        j.seite({{seite, info.size(), info.lastModified().toMSecsSinceEpoch(), 3, 1, 77}, {3}});
        const QByteArray mp3("\xff\xfb\x90\x00 sonst beliebig", 20);
        j.aufnahme(eintrag(3, 0, 0.25, modell::rotDunkel, {}), mp3, nullptr);
        j.abwarten();
        i = journalOderLeer(j.pfad());
        QCOMPARE(i.punkte.size(), size_t(1));
        QCOMPARE(i.punkte[0].mp3, mp3);
        QVERIFY(i.punkte[0].pcm.isEmpty());
        QVERIFY(!i.nachLetzterSeite);
    }

    // A restored journal goes once the new one holds its points, and not before; its lock with it.
    // What could not come back takes its place instead.
    void altesEntfernen()
    {
        QTemporaryDir ordner;
        const QString alt = QDir(ordner.path()).filePath(QStringLiteral("1-1.journal"));
        schreiben(alt, journalsatz::anfang() + journalsatz::kopf(zweiBilder()) + journalsatz::punkt(eintrag(3, 0, 0.25, modell::rotDunkel, "alt")));
        std::vector<verwaistesjournal> w = verwaisteJournale(ordner.path());
        QCOMPARE(w.size(), size_t(1));
        std::weak_ptr<QLockFile> sperre = w[0].sperre;
        journalschreiber j(ordner.path(), zweiBilder());
        j.punkt(eintrag(3, 0, 0.25, modell::rotDunkel, "neu"));
        j.altesErsetzen(std::move(w[0]));
        j.abwarten();
        QVERIFY(!QFile::exists(alt));
        QVERIFY(sperre.expired());
        QVERIFY(!QFile::exists(QDir(ordner.path()).filePath(QStringLiteral("1-1.lock"))));
        QCOMPARE(journalOderLeer(j.pfad()).punkte.front().mp3, QByteArray("neu"));

        schreiben(alt, journalsatz::anfang() + journalsatz::kopf(zweiBilder()) + journalsatz::punkt(eintrag(3, 0, 0.25, modell::rotDunkel, "alt")));
        w = verwaisteJournale(ordner.path());
        QCOMPARE(w.size(), size_t(1));
        w[0].rest = journalBytes({zweiBilder()[1]}, {eintrag(3, 1, 0.5, modell::gruenDunkel, "rest")}, {1});
        j.altesErsetzen(std::move(w[0]));
        j.abwarten();
        const journalinhalt rest = journalOderLeer(alt);
        QCOMPARE(rest.quellen.size(), size_t(1));
        QCOMPARE(rest.punkte.size(), size_t(1));
        QCOMPARE(rest.punkte[0].mp3, QByteArray("rest"));
        QCOMPARE(rest.entfernteQuellpunkte, std::set<quint64>{1});
        QVERIFY(!QFile::exists(QDir(ordner.path()).filePath(QStringLiteral("1-1.lock"))));
    }

    // Only the journals of sessions that are gone are offered: a running session's is not, an
    // empty one is cleared away, and two sessions at once keep separate journals.
    void verwaist()
    {
        QTemporaryDir ordner;
        journalschreiber laufend(ordner.path(), zweiBilder());
        laufend.punkt(eintrag(3, 0, 0.25, modell::rotDunkel, "läuft"));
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
        const journalinhalt i = journalOderLeer(w[0].pfad);
        QCOMPARE(i.punkte.size(), size_t(1));
        QCOMPARE(i.punkte[0].mp3, QByteArray("verloren geglaubt"));
        QVERIFY(!QFile::exists(QDir(ordner.path()).filePath(QStringLiteral("1-1.journal"))));
        // While one start holds it, another does not get it too.
        QVERIFY(verwaisteJournale(ordner.path()).empty());
    }
};

KLANGMAL_TEST_MIT_LAUF(test_journal, "--zweite-sitzung", zweiteSitzung)
#include "test_journal.moc"
