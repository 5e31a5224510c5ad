// A session's recovery journal as the working window keeps it, and what a restore makes of it:
// recordings on their photos with their own bytes, removals, the fresh journal after a save with
// the page as its source, and sources that are gone or changed since. Real picture files, real
// MP3s from the real ffmpeg, the real page writer and reader.
#include "audiotest.h"

#include "ablauf/tonaufnahme.h"
#include "ablauf/speichern.h"
#include "bild/fotoladen.h"
#include "erhalt/journal.h"
#include "erhalt/sitzungsjournal.h"
#include "erhalt/wiederherstellung.h"
#include "modell/sitzung.h"
#include "ton/aufnahmestelle.h"
#include "ton/konverter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

QString bild(const QTemporaryDir &ordner, const QString &name, QSize groesse, QColor farbe)
{
    QImage b(groesse, QImage::Format_RGB32);
    b.fill(farbe);
    const QString pfad = ordner.filePath(name);
    b.save(pfad);
    return pfad;
}

journalinhalt einJournal(const QString &ordner)
{
    const QStringList namen = QDir(ordner).entryList({QStringLiteral("*.journal")}, QDir::Files);
    if (namen.size() != 1)
        return {};
    return journalLesen(QDir(ordner).filePath(namen.front()));
}

} // namespace

class test_wiederherstellung : public QObject
{
    Q_OBJECT

    QTemporaryDir ordner;
    QString a, b;
    std::vector<QByteArray> mp3; // three tones: 440, 660, 990 Hz
    std::unique_ptr<aufnahmestelle> stelle;

    sitzung mitFotos(const QStringList &bilder)
    {
        sitzung s;
        s.f = fotolisteLaden(bilder, nullptr);
        for (foto &f : s.f.foto)
            f.anzeigen(1000);
        return s;
    }

    // A point as the comment keys add it, with a finished recording of tone `t`.
    quint64 aufgenommen(sitzung &s, sitzungsjournal &j, int foto, double h, int t)
    {
        std::shared_ptr<aufnahme> w = stelle->wiederhergestellt(mp3[std::size_t(t)], {});
        const quint64 k = s.p.anhaengen({foto, h, 1.0 / 3.0, rotDunkel}, {rotDunkel}, griff(w));
        if (!w->abwarten(20s))
            return ~quint64(0);
        j.aufnahmeFertig(s, s.p.aufnahme.back().get());
        return k;
    }

    void entfernen(sitzung &s, sitzungsjournal &j, quint64 k)
    {
        s.p.loeschen(s.p.nummerVon(k));
        j.entfernt(k);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(ordner.isValid());
        a = bild(ordner, QStringLiteral("a.png"), {800, 600}, QColor(200, 30, 30));
        b = bild(ordner, QStringLiteral("b.png"), {600, 800}, QColor(30, 30, 200));
        for (double hz : {440.0, 660.0, 990.0}) {
            const ergebnis<QByteArray> k = alsMp3(klang{audiotest::sinus(hz, 0.8)}, QString(), 30s);
            QVERIFY2(k, qPrintable(k.satz()));
            mp3.push_back(*k);
        }
    }
    void init() { stelle = std::make_unique<aufnahmestelle>(); }
    void cleanup() { stelle.reset(); }

    void frage_data()
    {
        QTest::addColumn<QList<int>>("journal"); // per journal: photos, points of its sources, removed of them, recorded
        QTest::addColumn<QString>("text");
        QTest::newRow("ein Bild, ein Kommentar") << QList<int>{1, 0, 0, 1}
                                                 << QStringLiteral("Klangmal wurde nicht ordnungsgemäß beendet. 1 Kommentar zu 1 Bild wiederherstellen?");
        QTest::newRow("zwei Bilder, drei Kommentare") << QList<int>{2, 0, 0, 3}
                                                      << QStringLiteral("Klangmal wurde nicht ordnungsgemäß beendet. 3 Kommentare zu 2 Bildern wiederherstellen?");
        QTest::newRow("eine Seite mit Punkten, einer entfernt") << QList<int>{3, 4, 1, 2}
                                                                 << QStringLiteral("Klangmal wurde nicht ordnungsgemäß beendet. 5 Kommentare zu 3 Bildern wiederherstellen?");
        QTest::newRow("zwei Journale") << QList<int>{1, 0, 0, 1, 2, 0, 0, 2}
                                       << QStringLiteral("Klangmal wurde nicht ordnungsgemäß beendet. 3 Kommentare zu 3 Bildern wiederherstellen?");
    }
    void frage()
    {
        QFETCH(QList<int>, journal);
        QFETCH(QString, text);
        std::vector<journalinhalt> j;
        for (qsizetype n = 0; n + 3 < journal.size(); n += 4) {
            journalinhalt i;
            i.quellen.push_back({QStringLiteral("/x"), 1, 1, journal[n], journal[n + 1]});
            for (int e = 0; e < journal[n + 2]; ++e)
                i.entfernteQuellpunkte.insert(quint64(e));
            i.punkte.resize(std::size_t(journal[n + 3]));
            j.push_back(std::move(i));
        }
        QCOMPARE(wiederherstellungsfrage(umfang(j)), text);
    }

    // Recordings and removals of a session come back on their photos, with their own MP3 bytes,
    // in the order they were placed, whatever order their recordings finished in.
    void sitzungZurueck()
    {
        QTemporaryDir journale;
        sitzung s = mitFotos({a, b});
        sitzungsjournal j(journale.path(), &aufnahmeLesen);
        j.beginnen(s, {}, {});
        const std::vector<std::pair<int, double>> orte{{0, 0.25}, {1, 0.5}, {0, 0.1 + 0.2}};
        for (int t = 0; t < 3; ++t)
            s.p.anhaengen({orte[std::size_t(t)].first, orte[std::size_t(t)].second, 1.0 / 3.0, rotDunkel}, {rotDunkel},
                          griff(stelle->wiederhergestellt(mp3[std::size_t(t)], {})));
        for (const auto &w : s.p.aufnahme)
            QVERIFY(arbeiterVon(w)->abwarten(20s));
        for (int i : {2, 0, 1})
            j.aufnahmeFertig(s, s.p.aufnahme[std::size_t(i)].get());
        entfernen(s, j, s.p.kennung[1]);
        j.schreiber().abwarten();
        QVERIFY2(j.schreiber().fehler().isEmpty(), qPrintable(j.schreiber().fehler()));

        const wiederherstellung w = wiederherstellen({einJournal(journale.path())}).result();
        QVERIFY2(w.meldung.isEmpty(), qPrintable(w.meldung));
        QCOMPARE(w.fotos.foto.size(), size_t(2));
        // Pictures come back as their files, read again when shown or saved.
        QVERIFY(!w.fotos.foto[1].bytes);
        QCOMPARE(w.fotos.foto[1].datei, s.f.foto[1].datei);
        QCOMPARE(w.fotos.foto[1].stand, s.f.foto[1].stand);
        QCOMPARE(w.beginn.quellen.size(), size_t(2));
        QCOMPARE(w.beginn.quellen[0].pfad, QFileInfo(a).absoluteFilePath());
        QVERIFY(w.beginn.quellpunkte.empty() && w.beginn.entfernt.empty());
        QVERIFY(w.beginn.ungespeichert);
        QCOMPARE(w.beginn.aufnahmen.size(), size_t(2));
        QCOMPARE(w.beginn.aufnahmen[0].mp3, mp3[0]);
        QCOMPARE(w.beginn.aufnahmen[0].horizontal, 0.25);
        QCOMPARE(w.beginn.aufnahmen[1].mp3, mp3[2]);
        QCOMPARE(w.beginn.aufnahmen[1].horizontal, 0.1 + 0.2);
        QCOMPARE(w.beginn.aufnahmen[1].vertikal, 1.0 / 3.0);
        QCOMPARE(w.beginn.aufnahmen[1].fotonummer, 0);
    }

    // After a save the page is the journal's only source: what came after it is on top, and a
    // restore reads the page's photos and points back and brings every recording back playable.
    void nachDemSpeichern()
    {
        QTemporaryDir journale;
        sitzung s = mitFotos({a, b});
        auto j = std::make_unique<sitzungsjournal>(journale.path(), &aufnahmeLesen);
        j->beginnen(s, {}, {});
        const quint64 k0 = aufgenommen(s, *j, 0, 0.25, 0);
        aufgenommen(s, *j, 1, 0.5, 2);
        const QString seite = ordner.filePath(QStringLiteral("feedback.html"));
        speicherergebnis e = speichern(s, seite, QString());
        QVERIFY2(e.geschrieben, qPrintable(e.meldung));
        // As speicherlauf tells the session what it wrote.
        j->gespeichert(s, seite, s.p.kennung);
        j->schreiber().abwarten();
        QVERIFY(QDir(journale.path()).entryList({QStringLiteral("*.journal")}, QDir::Files).isEmpty());

        aufgenommen(s, *j, 1, 0.75, 1);
        entfernen(s, *j, k0);
        j->schreiber().abwarten();
        const journalinhalt inhalt = einJournal(journale.path());
        QCOMPARE(inhalt.quellen.size(), size_t(1));
        QCOMPARE(inhalt.quellen[0].pfad, seite);
        QCOMPARE(inhalt.quellen[0].fotos, 2);
        QCOMPARE(inhalt.quellen[0].punkte, 2);
        QCOMPARE(inhalt.entfernteQuellpunkte, std::set<quint64>{0});
        QCOMPARE(inhalt.punkte.size(), size_t(1));
        QCOMPARE(inhalt.punkte[0].kennung, quint64(2 + 2)); // above the page's points, by its place in the session

        wiederherstellung w = wiederherstellen({inhalt}).result();
        QVERIFY2(w.meldung.isEmpty(), qPrintable(w.meldung));
        QCOMPARE(w.fotos.foto.size(), size_t(2));
        // The page's photos are held in memory, byte for byte the files that were saved.
        QVERIFY(w.fotos.foto[0].bytes);
        QFile bild(s.f.foto[0].datei);
        QVERIFY(bild.open(QIODevice::ReadOnly));
        QCOMPARE(*w.fotos.foto[0].bytes.lesen(), bild.readAll());
        QCOMPARE(w.fotos.foto[1].pixel, QSize(600, 800));
        QCOMPARE(w.beginn.quellpunkte.size(), size_t(1));
        QCOMPARE(w.beginn.quellpunkte[0].kennung, quint64(1));
        QCOMPARE(w.beginn.quellpunkte[0].mp3, mp3[2]);
        QCOMPARE(w.beginn.entfernt, std::vector<quint64>{0});
        QCOMPARE(w.beginn.aufnahmen.size(), size_t(1));
        QCOMPARE(w.beginn.aufnahmen[0].mp3, mp3[1]);

        // The restored session: its journal holds at once what the old one had, which then goes.
        const QString altesJournal = QDir(journale.path()).filePath(QDir(journale.path()).entryList({QStringLiteral("*.journal")}).front());
        QVERIFY(verwaisteJournale(journale.path()).empty()); // the first session still holds its lock
        // It ends as a program does (a process ends): its journal is then no longer open anywhere
        // (Windows removes no open file) and its lock is free for the restored session to take.
        j.reset();
        w.beginn.alte = verwaisteJournale(journale.path());
        QCOMPARE(w.beginn.alte.size(), size_t(1));
        QCOMPARE(w.beginn.alte[0].pfad, altesJournal);
        QTemporaryDir neu;
        sitzung s2;
        s2.f = w.fotos;
        for (foto &f : s2.f.foto)
            f.anzeigen(1000);
        sitzungsjournal j2(neu.path(), &aufnahmeLesen);
        j2.beginnen(s2, std::move(w.beginn), [this](const journalpunkt &p) { return griff(stelle->wiederhergestellt(p.mp3, p.pcm)); });
        j2.schreiber().abwarten();
        QVERIFY(!QFile::exists(altesJournal));
        QCOMPARE(s2.p.anzahl(), 2);
        QCOMPARE(s2.p.horizontal, (std::vector<double>{0.5, 0.75}));
        const journalinhalt zwei = einJournal(neu.path());
        QCOMPARE(zwei.entfernteQuellpunkte, std::set<quint64>{0});
        QCOMPARE(zwei.punkte.size(), size_t(1));
        QCOMPARE(zwei.punkte[0].mp3, mp3[1]);
        for (const std::shared_ptr<aufnahmegriff> &g : s2.p.aufnahme) {
            const std::shared_ptr<aufnahme> wa = arbeiterVon(g);
            QVERIFY(wa->abwarten(20s));
            QVERIFY(wa->wiederhergestellt());
            QVERIFY(wa->normalizedsound());
        }
        // Played back, each is its own tone; on the page, its own MP3.
        QVERIFY(std::abs(audiotest::frequenz(arbeiterVon(s2.p.aufnahme[0])->normalizedsound()->samples) - 990) < 30);
        QVERIFY(std::abs(audiotest::frequenz(arbeiterVon(s2.p.aufnahme[1])->normalizedsound()->samples) - 660) < 20);
        QCOMPARE(*arbeiterVon(s2.p.aufnahme[1])->dataurl(), mp3DataUrl(mp3[1]));
        // Nothing new is written for points the journal has from the start.
        j2.aufnahmeFertig(s2, s2.p.aufnahme[1].get());
        j2.schreiber().abwarten();
        QCOMPARE(einJournal(neu.path()).punkte.size(), size_t(1));
    }

    // A source gone or changed since is named; its photos and every point on them stay out.
    void quelleVeraendert_data()
    {
        QTest::addColumn<QString>("wie");
        QTest::addColumn<QString>("grund");
        QTest::newRow("gelöscht") << QStringLiteral("weg") << QStringLiteral("gibt es nicht mehr");
        QTest::newRow("neu geschrieben") << QStringLiteral("anders") << QStringLiteral("wurde seither verändert");
    }
    void quelleVeraendert()
    {
        QFETCH(QString, wie);
        QFETCH(QString, grund);
        QTemporaryDir journale, bilder;
        const QString c = bild(bilder, QStringLiteral("c.png"), {400, 300}, Qt::green);
        const QString d = bild(bilder, QStringLiteral("d.png"), {300, 400}, Qt::yellow);
        sitzung s = mitFotos({c, d});
        sitzungsjournal j(journale.path(), &aufnahmeLesen);
        j.beginnen(s, {}, {});
        aufgenommen(s, j, 0, 0.25, 0);
        aufgenommen(s, j, 1, 0.5, 1);
        aufgenommen(s, j, 1, 0.75, 2);
        j.schreiber().abwarten();
        if (wie == u"weg")
            QVERIFY(QFile::remove(c));
        else
            bild(bilder, QStringLiteral("c.png"), {400, 301}, Qt::green);

        const wiederherstellung w = wiederherstellen({einJournal(journale.path())}).result();
        QCOMPARE(w.fotos.foto.size(), size_t(1));
        QCOMPARE(w.fotos.argumente, QStringList{QFileInfo(d).absoluteFilePath()});
        QCOMPARE(w.beginn.quellen.size(), size_t(1));
        QCOMPARE(w.beginn.aufnahmen.size(), size_t(2));
        QCOMPARE(w.beginn.aufnahmen[0].fotonummer, 0);
        QCOMPARE(w.beginn.aufnahmen[1].mp3, mp3[2]);
        QVERIFY2(w.meldung.contains(QDir::toNativeSeparators(QFileInfo(c).absoluteFilePath()) + QStringLiteral("“ ") + grund),
                 qPrintable(w.meldung));
        QVERIFY2(w.meldung.contains(QStringLiteral("1 Kommentar dazu ließ sich nicht wiederherstellen")), qPrintable(w.meldung));
    }
};

QTEST_GUILESS_MAIN(test_wiederherstellung)
#include "test_wiederherstellung.moc"
