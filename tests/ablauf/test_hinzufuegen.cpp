// Adding pictures and pages to an open session, „Speichern unter…“, the notice after a save and
// the window's title: the session's decisions, without a widget.
#include "bilddatei.h"
#include "datei.h"
#include "journale.h"
#include "sitzungsumgebung.h"
#include "sitzungstasten.h"

#include "ablauf/arbeitssitzung.h"
#include "ablauf/seitenname.h"
#include "basis/groessentext.h"
#include "basis/plattform.h"
#include "bild/fotoladen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ablauf;

namespace {

QString ohneVerbinder(QString text)
{
    return text.remove(QChar(u'\u2060')).replace(QChar(u'\u00a0'), u' ');
}

} // namespace

class test_hinzufuegen : public QObject
{
    Q_OBJECT
    sitzungsumgebung umgebung;
    const QStringList &bilder = umgebung.bilder;

    std::unique_ptr<arbeitssitzung> oeffnen(const QStringList &dateien)
    {
        auto a = std::make_unique<arbeitssitzung>(bild::fotolisteLaden(dateien, nullptr), QStringLiteral("ffmpeg"));
        a->aufnahmeQuelleSetzen([] { return std::shared_ptr<modell::aufnahmegriff>(); }); // points without sound
        return a;
    }

    // A page of picture b with one point, written by a session of its own.
    QString seiteAnlegen(const QTemporaryDir &ordner)
    {
        const QString pfad = ordner.filePath(QStringLiteral("seite.html"));
        auto b = oeffnen({bilder[1]});
        punktSetzen(*b, 300, 300);
        b->speichernUnter(pfad);
        if (!QTest::qWaitFor([&] { return !b->speicherung().laeuft(); }, 20000))
            return {};
        return pfad;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(umgebung.fotosAnlegen()); }
    void init()
    {
        QVERIFY(umgebung.neueDaten());
#ifdef Q_OS_WIN
        // Windows keeps the journals in the local application data, whatever XDG_DATA_HOME says:
        // in the Wine prefix of the build, which is the tests' alone, each test begins with none.
        QVERIFY(QDir(erhalt::journalordner()).removeRecursively());
#endif
    }

    void namen_data()
    {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<bool>("ausSeite");
        QTest::addColumn<QString>("vorschlag");
        QTest::newRow("Ordner des Bildes") << "/home/l/Schule/Aufsatz-3/a.jpg" << false << "feedback-Aufsatz-3.html";
        QTest::newRow("Umlaute") << "/home/l/Übung Jörg/a.jpg" << false << "feedback-Übung Jörg.html";
        QTest::newRow("Zeichen, die Windows verbietet") << "/tmp/a:b?/a.jpg" << false << "feedback-a-b-.html";
        QTest::newRow("Wurzel") << "/a.jpg" << false << "feedback.html";
        QTest::newRow("ohne Bild") << "" << false << "feedback.html";
        QTest::newRow("aus einer Seite") << "/tmp/x/Lea.html" << true << "Lea.html";
    }
    void namen()
    {
        QFETCH(QString, datei);
        QFETCH(bool, ausSeite);
        QFETCH(QString, vorschlag);
        QCOMPARE(vorgeschlagenerSeitenname(datei, ausSeite), vorschlag);
    }

    // The folder as the system names it (on Unix „~“ for the home folder, on Windows the whole
    // path as Explorer shows it), and the notice's parts bound so that no line breaks inside them.
    void notiz()
    {
        const QString heim = QDir::homePath();
#ifdef Q_OS_WIN
        QCOMPARE(basis::plattform::ordnerFuerMenschen(heim + QStringLiteral("/Schule/7b")), QDir::toNativeSeparators(heim + QStringLiteral("/Schule/7b")));
        QCOMPARE(basis::plattform::ordnerFuerMenschen(QStringLiteral("C:/Users/Jörg/Übung")), QStringLiteral("C:\\Users\\Jörg\\Übung"));
        const QString erwartet = QStringLiteral("Gespeichert: feedback-Aufsatz-3.html (12,4 MB) in ") + QDir::toNativeSeparators(heim + QStringLiteral("/Schule/7b"));
#else
        QCOMPARE(basis::plattform::ordnerFuerMenschen(heim + QStringLiteral("/Schule/7b")), QStringLiteral("~/Schule/7b"));
        QCOMPARE(basis::plattform::ordnerFuerMenschen(heim), QStringLiteral("~"));
        QCOMPARE(basis::plattform::ordnerFuerMenschen(heim + QStringLiteral("er/x")), heim + QStringLiteral("er/x"));
        const QString erwartet = QStringLiteral("Gespeichert: feedback-Aufsatz-3.html (12,4 MB) in ~/Schule/7b");
#endif
        const QString text = gespeichertText(heim + QStringLiteral("/Schule/7b/feedback-Aufsatz-3.html"), 12'400'000);
        QCOMPARE(ohneVerbinder(text), erwartet);
        QVERIFY(text.contains(QStringLiteral("f\u2060e\u2060e")));
        QCOMPARE(fenstertitel(QStringLiteral("feedback-Aufsatz-3.html")), QStringLiteral("feedback-Aufsatz-3.html[*] – Klangmal"));
        QCOMPARE(mitSeitenendung(QStringLiteral("/x/Lea")), QStringLiteral("/x/Lea.html"));
        QCOMPARE(mitSeitenendung(QStringLiteral("/x/Lea.HTM")), QStringLiteral("/x/Lea.HTM"));
    }

    // Pictures and a page added behind the last photo, in order; a file that cannot be opened is
    // named and the rest comes. The journal, already on the disk, is written again with the new
    // sources and the session's recording numbered behind the page's point.
    void hinzufuegen()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        QVERIFY(QDir::setCurrent(ordner.path()));
        const QString seite = seiteAnlegen(ordner);
        QVERIFY(!seite.isEmpty());
        const QString drittes = bildSchreiben(ordner, QStringLiteral("c.png"), {400, 300}, QColor(30, 200, 30));
        const QString fehlt = ordner.filePath(QStringLiteral("fehlt.png"));

        auto a = oeffnen(bilder);
        const modell::sitzung &s = a->zustand();
        punktSetzen(*a, 400, 300);
        punktSetzen(*a, 800, 300);
        a->entfernen(ansicht(*a), 800, 300); // the journal's file exists from here on
        QTRY_VERIFY(journale().size() == 1);
        QVERIFY(!a->ungespeichert() || s.p.anzahl() == 1);

        QSignalSpy neu(a.get(), &arbeitssitzung::fotosHinzugefuegt);
        QSignalSpy titel(a.get(), &arbeitssitzung::titelGeaendert);
        std::vector<QString> meldungen;
        connect(a.get(), &arbeitssitzung::meldung, this, [&](meldungsart, const QString &t) { meldungen.push_back(t); });
        a->hinzufuegen({drittes, fehlt, seite});
        QTRY_COMPARE_WITH_TIMEOUT(neu.size(), 1, 20000);
        QCOMPARE(neu[0][0].toInt(), 2);
        QVERIFY(titel.size() >= 1);
        QCOMPARE(s.f.argumente, (QStringList{bilder[0], bilder[1], drittes, seite}));
        QCOMPARE(s.f.foto.size(), std::size_t(4));
        QCOMPARE(s.p.anzahl(), 2);
        QCOMPARE(s.p.fotonummer(1), 3); // the page's point on its photo, behind the others
        QCOMPARE(meldungen.size(), std::size_t(1));
        QVERIFY2(meldungen[0].contains(QStringLiteral("fehlt.png")), qPrintable(meldungen[0]));
        QVERIFY(a->ungespeichert());

        a.reset(); // ended without a save: the journal keeps the work
        const erhalt::journalinhalt j = einJournal();
        QCOMPARE(j.quellen.size(), std::size_t(4));
        QCOMPARE(j.quellen[3].pfad, seite);
        QCOMPARE(j.quellen[3].punkte, 1);
        QVERIFY(j.entfernt.empty()); // the removed recording's old number went with the old file
        QCOMPARE(j.punkte.size(), std::size_t(1));
        QCOMPARE(j.punkte[0].kennung, quint64(1)); // behind the page's point 0
        QCOMPARE(j.punkte[0].fotonummer, 0);
    }

    // A drop: its local files are added in its order; what it named that cannot be opened is
    // one message, the files still come.
    void ablegen_data()
    {
        QTest::addColumn<QStringList>("was"); // bild: a picture file, ordner, fern: an address on the net
        QTest::addColumn<int>("neu");         // photos added
        QTest::addColumn<QStringList>("meldung"); // what the one message says; none when empty
        QTest::newRow("Bilder") << QStringList{"bild", "bild"} << 2 << QStringList();
        QTest::newRow("Ordner") << QStringList{"ordner"} << 0 << QStringList{"Dieser Ordner lässt sich nicht öffnen:", "keine Ordner"};
        QTest::newRow("zwei Ordner") << QStringList{"ordner", "ordner"} << 0 << QStringList{"Diese Ordner lassen sich nicht öffnen:"};
        QTest::newRow("Adresse") << QStringList{"fern"} << 0
                                 << QStringList{"Diese Adresse ist keine Datei auf diesem Rechner:\n• https://example.org/a.jpg"};
        QTest::newRow("gemischt") << QStringList{"fern", "bild", "ordner"} << 1
                                  << QStringList{"Dieser Ordner lässt sich nicht öffnen:", "Diese Adresse ist keine Datei"};
    }
    void ablegen()
    {
        QFETCH(QStringList, was);
        QFETCH(int, neu);
        QFETCH(QStringList, meldung);
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        QList<QUrl> urls;
        for (qsizetype i = 0; i < was.size(); ++i) {
            if (was[i] == u"bild")
                urls << QUrl::fromLocalFile(bildSchreiben(ordner, QStringLiteral("b%1.png").arg(i), {400, 300}, QColor(30, 200, 30)));
            else if (was[i] == u"ordner") {
                const QString o = ordner.filePath(QStringLiteral("o%1").arg(i));
                QVERIFY(QDir().mkpath(o));
                urls << QUrl::fromLocalFile(o);
            } else {
                urls << QUrl(QStringLiteral("https://example.org/a.jpg"));
            }
        }
        auto a = oeffnen(bilder);
        QSignalSpy hinzu(a.get(), &arbeitssitzung::fotosHinzugefuegt);
        std::vector<QString> meldungen;
        connect(a.get(), &arbeitssitzung::meldung, this, [&](meldungsart, const QString &t) { meldungen.push_back(t); });
        a->ablegen(urls);
        // The message comes at once; the files are opened in the background, as at the start.
        if (neu > 0)
            QTRY_COMPARE_WITH_TIMEOUT(hinzu.size(), 1, 20000);
        QCOMPARE(a->zustand().f.foto.size(), std::size_t(bilder.size() + neu));
        QCOMPARE(meldungen.size(), std::size_t(meldung.isEmpty() ? 0 : 1));
        for (const QString &teil : meldung)
            QVERIFY2(meldungen[0].contains(teil), qPrintable(meldungen[0]));
    }

    // A shortcut with left Ctrl: the point its press began goes, and the work is as saved as before.
    void kuerzel()
    {
        auto a = oeffnen(bilder);
        QVERIFY(!a->ungespeichert());
        QVERIFY(a->druecken(basis::linkeTaste::strg, ansicht(*a), 400, 300));
        QCOMPARE(a->zustand().p.anzahl(), 1);
        a->kuerzel(basis::linkeTaste::strg);
        a->loslassen(basis::linkeTaste::strg);
        QCOMPARE(a->zustand().p.anzahl(), 0);
        QVERIFY(!a->ungespeichert());
        punktSetzen(*a, 400, 300); // a comment stays one
        a->kuerzel(basis::linkeTaste::strg);
        QCOMPARE(a->zustand().p.anzahl(), 1);
        QVERIFY(a->ungespeichert());
    }

    // Photos added with nothing else are unsaved work until a page holds them.
    void hinzugefuegtIstUngespeichert()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        QVERIFY(QDir::setCurrent(ordner.path()));
        auto a = oeffnen({bilder[0]});
        QVERIFY(!a->ungespeichert());
        QSignalSpy neu(a.get(), &arbeitssitzung::fotosHinzugefuegt);
        a->hinzufuegen({bilder[1]});
        QTRY_COMPARE_WITH_TIMEOUT(neu.size(), 1, 20000);
        QVERIFY(a->ungespeichert());
        a->speichern();
        QTRY_VERIFY_WITH_TIMEOUT(!a->speicherung().laeuft(), 20000);
        QVERIFY(!a->ungespeichert());
        QCOMPARE(lesen(a->seitenpfad()).count("data:image/png"), 2);
    }

    // „Speichern unter…“ writes there, its notice names what was written, and s goes on writing
    // there; a name without „.html“ gets it.
    void speichernUnter()
    {
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        QVERIFY(QDir::setCurrent(ordner.path()));
        QVERIFY(QDir(ordner.path()).mkdir(QStringLiteral("Übung Jörg")));
        auto a = oeffnen(bilder);
        QCOMPARE(a->titel(), QStringLiteral("feedback.html[*] – Klangmal"));
        QCOMPARE(a->vorgeschlagenerPfad(), QFileInfo(bilder[0]).absoluteDir().filePath(
                                               QStringLiteral("feedback-%1.html").arg(QFileInfo(bilder[0]).absoluteDir().dirName())));
        std::vector<QString> hinweise;
        connect(a.get(), &arbeitssitzung::hinweis, this, [&](const QString &t, quint64) { hinweise.push_back(ohneVerbinder(t)); });
        punktSetzen(*a, 400, 300);
        const QString ziel = ordner.filePath(QStringLiteral("Übung Jörg/Lea"));
        a->speichernUnter(ziel);
        QTRY_VERIFY_WITH_TIMEOUT(!a->speicherung().laeuft(), 20000);
        const QString seite = ziel + QStringLiteral(".html");
        QVERIFY(QFile::exists(seite));
        QVERIFY(!a->ungespeichert());
        QCOMPARE(a->titel(), QStringLiteral("Lea.html[*] – Klangmal"));
        QCOMPARE(a->vorgeschlagenerPfad(), seite);
        QCOMPARE(hinweise.size(), std::size_t(1));
        QCOMPARE(hinweise[0], QStringLiteral("Gespeichert: Lea.html (%1) in %2")
                                  .arg(basis::groesseText(QFileInfo(seite).size()), basis::plattform::ordnerFuerMenschen(QFileInfo(seite).absolutePath())));

        punktSetzen(*a, 800, 300);
        QVERIFY(a->ungespeichert());
        a->speichern();
        QTRY_VERIFY_WITH_TIMEOUT(!a->speicherung().laeuft(), 20000);
        QCOMPARE(lesen(seite).count("<audio id=\""), 2);
        QVERIFY(!QFile::exists(ordner.filePath(QStringLiteral("feedback.html"))));
        QCOMPARE(hinweise.size(), std::size_t(2));
    }

    // A folder that takes no page: the session offers another, as for s, and writes nothing.
    // (/proc refuses every new file, whoever asks; under Wine a folder that is gone stands in.)
    void speichernUnterOhneSchreibrecht()
    {
#ifdef Q_OS_WIN
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QString ziel = ordner.filePath(QStringLiteral("weg/Lea.html"));
#else
        const QString ziel = QStringLiteral("/proc/Lea.html");
#endif
        auto a = oeffnen(bilder);
        punktSetzen(*a, 400, 300);
        QSignalSpy angeboten(a.get(), &arbeitssitzung::ordnerAnbieten);
        a->speichernUnter(ziel);
        QTRY_COMPARE_WITH_TIMEOUT(angeboten.size(), 1, 20000);
        QVERIFY(a->ungespeichert());
        QVERIFY(!QFile::exists(ziel));
    }
};

QTEST_GUILESS_MAIN(test_hinzufuegen)
#include "test_hinzufuegen.moc"
