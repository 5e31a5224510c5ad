// A session's recovery journal as the working window keeps it, and what a restore makes of it:
// recordings on their photos with their own bytes, removals, the fresh journal after a save with
// the page as its source, and sources that are gone or changed since. Real picture files, real
// MP3s from the real ffmpeg, the real page writer and reader.
#include "audiotest.h"
#include "dokumente.h"

#include "ablauf/tonaufnahme.h"
#include "ablauf/speichern.h"
#include "basis/pruefsumme.h"
#include "bild/fotoladen.h"
#include "erhalt/journal.h"
#include "journale.h"
#include "erhalt/sitzungsjournal.h"
#include "erhalt/wiederherstellung.h"
#include "modell/sitzung.h"
#include "ton/aufnahmestelle.h"
#include "ton/konverter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace erhalt;


using namespace std::chrono_literals;

namespace {

QString bildAnlegen(const QTemporaryDir &ordner, const QString &name, QSize groesse, QColor farbe)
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
    return journalOderLeer(QDir(ordner).filePath(namen.front()));
}

} // namespace

class test_wiederherstellung : public QObject
{
    Q_OBJECT

    QTemporaryDir ordner;
    QString a, b;
    std::vector<QByteArray> mp3; // three tones: 440, 660, 990 Hz
    std::unique_ptr<ton::aufnahmestelle> stelle;

    modell::sitzung mitFotos(const QStringList &bilder)
    {
        modell::sitzung s;
        s.f = bild::fotolisteLaden(bilder, nullptr);
        return s;
    }

    // A point as the comment keys add it, with a finished recording of tone `t`.
    quint64 aufgenommen(modell::sitzung &s, sitzungsjournal &j, int foto, double h, int t)
    {
        std::shared_ptr<ton::aufnahme> w = stelle->wiederhergestellt(mp3[std::size_t(t)], {});
        const quint64 k = s.p.anhaengen({foto, h, 1.0 / 3.0, modell::rotDunkel}, ablauf::griff(w));
        if (!w->abwarten(20s))
            return ~quint64(0);
        j.aufnahmeFertig(s, s.p.aufnahme(s.p.anzahl() - 1).get());
        return k;
    }

    void entfernen(modell::sitzung &s, sitzungsjournal &j, quint64 k)
    {
        s.p.loeschen(s.p.nummerVon(k));
        j.entfernt(k);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(ordner.isValid());
        a = bildAnlegen(ordner, QStringLiteral("a.png"), {800, 600}, QColor(200, 30, 30));
        b = bildAnlegen(ordner, QStringLiteral("b.png"), {600, 800}, QColor(30, 30, 200));
        for (double hz : {440.0, 660.0, 990.0}) {
            const basis::ergebnis<QByteArray> k = ton::alsMp3(ton::klang{audiotest::sinus(hz, 0.8)}, QString(), 30s);
            QVERIFY2(k, qPrintable(k.satz()));
            mp3.push_back(*k);
        }
    }
    void init() { stelle = std::make_unique<ton::aufnahmestelle>(); }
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
        modell::sitzung s = mitFotos({a, b});
        sitzungsjournal j(journale.path(), &ablauf::aufnahmeLesen);
        j.beginnen(s, {}, {});
        const std::vector<std::pair<int, double>> orte{{0, 0.25}, {1, 0.5}, {0, 0.1 + 0.2}};
        for (int t = 0; t < 3; ++t)
            s.p.anhaengen({orte[std::size_t(t)].first, orte[std::size_t(t)].second, 1.0 / 3.0, modell::rotDunkel},
                          ablauf::griff(stelle->wiederhergestellt(mp3[std::size_t(t)], {})));
        for (int i = 0; i < s.p.anzahl(); ++i)
            QVERIFY(ablauf::arbeiterVon(s.p.aufnahme(i))->abwarten(20s));
        for (int i : {2, 0, 1})
            j.aufnahmeFertig(s, s.p.aufnahme(i).get());
        entfernen(s, j, s.p.kennung(1));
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

    // A document whose first and last pages do not open is one source of the pages that do, and
    // comes back with them and the recording on its second photo.
    void dokumentMitFehlseiten()
    {
#ifdef Q_OS_WIN
        QSKIP("Die Windows-Fassung öffnet keine PDF-Dokumente (ihrer libvips fehlt poppler).");
#endif
        const QString pdf = dokumente::mitFehlseiten(ordner, QStringLiteral("mappe.pdf"));
        QVERIFY(!pdf.isEmpty());
        QTemporaryDir journale;
        modell::sitzung s = mitFotos({a, pdf, b});
        QCOMPARE(s.f.foto.size(), size_t(4));
        sitzungsjournal j(journale.path(), &ablauf::aufnahmeLesen);
        j.beginnen(s, {}, {});
        QVERIFY(aufgenommen(s, j, 2, 0.5, 1) != ~quint64(0));
        j.schreiber().abwarten();
        QVERIFY2(j.schreiber().fehler().isEmpty(), qPrintable(j.schreiber().fehler()));

        const journalinhalt inhalt = einJournal(journale.path());
        QCOMPARE(inhalt.quellen.size(), size_t(3));
        QCOMPARE(inhalt.quellen[1].fotos, 2);
        const wiederherstellung w = wiederherstellen({inhalt}).result();
        QVERIFY2(w.meldung.isEmpty(), qPrintable(w.meldung));
        QCOMPARE(w.fotos.foto.size(), size_t(4));
        QCOMPARE(w.fotos.foto[1].blatt, 1);
        QCOMPARE(w.fotos.foto[2].blatt, 2);
        QCOMPARE(w.beginn.aufnahmen.size(), size_t(1));
        QCOMPARE(w.beginn.aufnahmen[0].fotonummer, 2);
        QCOMPARE(w.beginn.aufnahmen[0].mp3, mp3[1]);
    }

    // After a save the journal goes on, with the page noted by its points. The sources as they
    // were bring everything back; when they are gone, the page written does, its photos read back
    // from it; whatever became of the page, the recordings stay restorable.
    void nachDemSpeichern_data()
    {
        QTest::addColumn<bool>("quellenWeg");
        QTest::addColumn<bool>("seiteUeberschrieben");
        QTest::newRow("Quellen da") << false << false;
        QTest::newRow("Seite überschrieben") << false << true;
        QTest::newRow("Quellen fort: aus der Seite") << true << false;
    }
    void nachDemSpeichern()
    {
        QFETCH(bool, quellenWeg);
        QFETCH(bool, seiteUeberschrieben);
        QTemporaryDir journale, bilder;
        const QString c = bildAnlegen(bilder, QStringLiteral("c.png"), {800, 600}, QColor(200, 30, 30));
        const QString d = bildAnlegen(bilder, QStringLiteral("d.png"), {600, 800}, QColor(30, 30, 200));
        modell::sitzung s = mitFotos({c, d});
        QFile bildC(c);
        QVERIFY(bildC.open(QIODevice::ReadOnly));
        const QByteArray bytesC = bildC.readAll();
        bildC.close(); // Windows removes no open file
        auto j = std::make_unique<sitzungsjournal>(journale.path(), &ablauf::aufnahmeLesen);
        j->beginnen(s, {}, {});
        const quint64 k0 = aufgenommen(s, *j, 0, 0.25, 0);
        aufgenommen(s, *j, 1, 0.5, 2);
        const QString seite = ordner.filePath(QStringLiteral("feedback.html"));
        const basis::ergebnis<ablauf::seitegespeichert> e = ablauf::speichern(s, seite, QString());
        QVERIFY2(e, qPrintable(e.satz()));
        // As speicherlauf tells the session what it wrote.
        j->gespeichert(e->seite, s.p.kennungen());
        aufgenommen(s, *j, 1, 0.75, 1);
        entfernen(s, *j, k0);
        j->schreiber().abwarten();
        const journalinhalt inhalt = einJournal(journale.path());
        QCOMPARE(inhalt.quellen.size(), size_t(2));
        QCOMPARE(inhalt.seiten.size(), size_t(1));
        QCOMPARE(inhalt.seiten[0].datei.pfad, seite);
        QCOMPARE(inhalt.seiten[0].datei.fotos, 2);
        QCOMPARE(inhalt.seiten[0].kennungen, (std::vector<quint64>{0, 1}));
        QVERIFY(inhalt.nachLetzterSeite);
        QCOMPARE(inhalt.punkte.size(), size_t(2)); // every recording the session kept
        if (quellenWeg) {
            QVERIFY(QFile::remove(c));
            QVERIFY(QFile::remove(d));
        }
        if (seiteUeberschrieben)
            QVERIFY(ablauf::speichern(mitFotos({a}), seite, QString()));

        wiederherstellung w = wiederherstellen({inhalt}).result();
        QVERIFY2(w.meldung.isEmpty(), qPrintable(w.meldung));
        QCOMPARE(w.reste, std::vector<QByteArray>{QByteArray()});
        QCOMPARE(w.fotos.foto.size(), size_t(2));
        QCOMPARE(w.fotos.foto[1].pixel, QSize(600, 800));
        // The two recordings left, each with its own MP3, on their photo.
        std::vector<journalpunkt> punkte = w.beginn.quellpunkte;
        punkte.insert(punkte.end(), w.beginn.aufnahmen.begin(), w.beginn.aufnahmen.end());
        QCOMPARE(punkte.size(), size_t(2));
        QCOMPARE(punkte[0].mp3, mp3[2]);
        QCOMPARE(punkte[0].horizontal, 0.5);
        QCOMPARE(punkte[1].mp3, mp3[1]);
        QCOMPARE(punkte[1].fotonummer, 1);
        if (!quellenWeg) {
            // From the sources: the photos are their files again.
            QVERIFY(!w.fotos.foto[0].bytes);
            QCOMPARE(w.beginn.quellen[0].pfad, c);
            QVERIFY(w.beginn.entfernt.empty());
            return;
        }
        // From the page: its photos byte for byte the files that were saved, its removed point noted.
        QVERIFY(w.fotos.foto[0].bytes);
        QCOMPARE(*w.fotos.foto[0].bytes.lesen(), bytesC);
        QCOMPARE(w.beginn.quellen.size(), size_t(1));
        QCOMPARE(w.beginn.quellen[0].pfad, seite);
        QCOMPARE(w.beginn.quellpunkte.size(), size_t(1));
        QCOMPARE(w.beginn.quellpunkte[0].kennung, quint64(1));
        QCOMPARE(w.beginn.entfernt, std::vector<quint64>{0});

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
        modell::sitzung s2;
        s2.f = w.fotos;
        sitzungsjournal j2(neu.path(), &ablauf::aufnahmeLesen);
        j2.beginnen(s2, std::move(w.beginn), [this](const journalpunkt &p) { return ablauf::griff(stelle->wiederhergestellt(p.mp3, p.pcm)); });
        j2.schreiber().abwarten();
        QVERIFY(!QFile::exists(altesJournal));
        QCOMPARE(s2.p.anzahl(), 2);
        QCOMPARE(s2.p.horizontal(0), 0.5);
        QCOMPARE(s2.p.horizontal(1), 0.75);
        const journalinhalt zwei = einJournal(neu.path());
        QCOMPARE(zwei.entfernteQuellpunkte, std::set<quint64>{0});
        QCOMPARE(zwei.punkte.size(), size_t(1));
        QCOMPARE(zwei.punkte[0].mp3, mp3[1]);
        for (int i = 0; i < s2.p.anzahl(); ++i) {
            const std::shared_ptr<ton::aufnahme> wa = ablauf::arbeiterVon(s2.p.aufnahme(i));
            QVERIFY(wa->abwarten(20s));
            QVERIFY(wa->art() != ton::aufnahme::herkunft::aufgenommen); // a journal's or the page's
            QVERIFY(wa->ton());
        }
        // Played back, each is its own tone; on the page, its own MP3.
        QVERIFY(std::abs(audiotest::frequenz(ablauf::arbeiterVon(s2.p.aufnahme(0))->ton()->samples) - 990) < 30);
        QVERIFY(std::abs(audiotest::frequenz(ablauf::arbeiterVon(s2.p.aufnahme(1))->ton()->samples) - 660) < 20);
        QCOMPARE(ablauf::arbeiterVon(s2.p.aufnahme(1))->mp3(), mp3[1]);
        // Nothing new is written for points the journal has from the start.
        j2.aufnahmeFertig(s2, s2.p.aufnahme(1).get());
        j2.schreiber().abwarten();
        QCOMPARE(einJournal(neu.path()).punkte.size(), size_t(1));
    }

    // A source touched since (its bytes the same) comes back with its points. One gone or changed
    // is named; its photos and the points on them stay out of the window, and in a journal of
    // their own (the rest), to come back once the file is back as it was.
    void quelleVeraendert_data()
    {
        QTest::addColumn<QString>("wie");
        QTest::addColumn<QString>("grund");
        QTest::newRow("berührt") << QStringLiteral("berührt") << QString();
        QTest::newRow("gelöscht") << QStringLiteral("weg") << QStringLiteral("gibt es nicht mehr");
        QTest::newRow("neu geschrieben") << QStringLiteral("anders") << QStringLiteral("wurde seither verändert");
    }
    void quelleVeraendert()
    {
        QFETCH(QString, wie);
        QFETCH(QString, grund);
        QTemporaryDir journale, bilder;
        const QString c = bildAnlegen(bilder, QStringLiteral("c.png"), {400, 300}, Qt::green);
        const QString d = bildAnlegen(bilder, QStringLiteral("d.png"), {300, 400}, Qt::yellow);
        modell::sitzung s = mitFotos({c, d});
        sitzungsjournal j(journale.path(), &ablauf::aufnahmeLesen);
        j.beginnen(s, {}, {});
        aufgenommen(s, j, 0, 0.25, 0);
        aufgenommen(s, j, 1, 0.5, 1);
        aufgenommen(s, j, 1, 0.75, 2);
        // The photo's file read whole in the background: its checksum goes into the journal.
        j.pruefsummeGelesen(0, *basis::dateiPruefsumme(c));
        j.schreiber().abwarten();
        const QString weg = bilder.filePath(QStringLiteral("c.weg"));
        if (wie == u"weg") {
            QVERIFY(QFile::rename(c, weg));
        } else if (wie == u"anders") {
            bildAnlegen(bilder, QStringLiteral("c.png"), {400, 301}, Qt::green);
        } else {
            QFile spaeter(c);
            QVERIFY(spaeter.open(QIODevice::ReadWrite));
            QVERIFY(spaeter.setFileTime(QDateTime::currentDateTimeUtc().addSecs(100), QFileDevice::FileModificationTime));
        }

        const wiederherstellung w = wiederherstellen({einJournal(journale.path())}).result();
        if (grund.isEmpty()) {
            QVERIFY2(w.meldung.isEmpty(), qPrintable(w.meldung));
            QCOMPARE(w.fotos.foto.size(), size_t(2));
            QCOMPARE(w.beginn.aufnahmen.size(), size_t(3));
            QCOMPARE(w.reste, std::vector<QByteArray>{QByteArray()});
            return;
        }
        QCOMPARE(w.fotos.foto.size(), size_t(1));
        QCOMPARE(w.fotos.argumente, QStringList{QFileInfo(d).absoluteFilePath()});
        QCOMPARE(w.beginn.quellen.size(), size_t(1));
        QCOMPARE(w.beginn.aufnahmen.size(), size_t(2));
        QCOMPARE(w.beginn.aufnahmen[0].fotonummer, 0);
        QCOMPARE(w.beginn.aufnahmen[1].mp3, mp3[2]);
        QVERIFY2(w.meldung.contains(QDir::toNativeSeparators(QFileInfo(c).absoluteFilePath()) + QStringLiteral("“ ") + grund),
                 qPrintable(w.meldung));
        QVERIFY2(w.meldung.contains(QStringLiteral("1 Kommentar dazu ist aufbewahrt")), qPrintable(w.meldung));

        // The rest: the photo that is missing, with its recording, as a journal of its own that
        // brings it back once the photo is there again.
        QCOMPARE(w.reste.size(), size_t(1));
        const QString restpfad = journale.filePath(QStringLiteral("rest.journal"));
        QFile rest(restpfad);
        QVERIFY(rest.open(QIODevice::WriteOnly));
        rest.write(w.reste[0]);
        rest.close();
        const basis::ergebnis<journalinhalt> gelesen = journalLesen(restpfad);
        QVERIFY2(gelesen, qPrintable(gelesen.satz()));
        const journalinhalt &r = *gelesen;
        QCOMPARE(r.quellen.size(), size_t(1));
        QCOMPARE(r.quellen[0].pfad, QFileInfo(c).absoluteFilePath());
        QCOMPARE(r.punkte.size(), size_t(1));
        QCOMPARE(r.punkte[0].fotonummer, 0);
        QCOMPARE(r.punkte[0].mp3, mp3[0]);
        if (wie == u"weg") {
            QVERIFY(QFile::rename(weg, c));
            const wiederherstellung zurueck = wiederherstellen({r}).result();
            QVERIFY2(zurueck.meldung.isEmpty(), qPrintable(zurueck.meldung));
            QCOMPARE(zurueck.fotos.foto.size(), size_t(1));
            QCOMPARE(zurueck.beginn.aufnahmen.size(), size_t(1));
            QCOMPARE(zurueck.beginn.aufnahmen[0].horizontal, 0.25);
        }
    }
};

QTEST_GUILESS_MAIN(test_wiederherstellung)
#include "test_wiederherstellung.moc"
