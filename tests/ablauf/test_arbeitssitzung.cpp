// The session without a window: keys as its calls, saving, closing and the recovery journal, with
// the real recording worker where a sound device exists. No widget exists in this test.
#include "audiotest.h"
#include "datei.h"
#include "journale.h"
#include "sitzungsumgebung.h"
#include "sitzungstasten.h"

#include "ablauf/arbeitssitzung.h"
#include "ablauf/seitenname.h"
#include "ablauf/tonaufnahme.h"
#include "bild/fotoladen.h"
#include "erhalt/wiederherstellung.h"
#include "modell/geometrie.h"
#include "modell/spaltenansicht.h"
#include "seite/zahltext.h"
#include "ton/audiosystem.h"
#include "ton/konverter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace ablauf;

namespace {

// The points of a session as values with their kennung, in list order.
std::vector<std::pair<quint64, QString>> punkte(const arbeitssitzung &a)
{
    std::vector<std::pair<quint64, QString>> w;
    const modell::punkteliste &p = a.zustand().p;
    for (int i = 0; i < p.anzahl(); ++i)
        w.emplace_back(p.kennung(i), QStringLiteral("%1 %2 %3 %4").arg(p.fotonummer(i)).arg(p.horizontal(i)).arg(p.vertikal(i)).arg(p.farbe(i)));
    return w;
}

std::shared_ptr<ton::aufnahme> arbeiter(arbeitssitzung &a, int i)
{
    return arbeiterVon(a.zustand().p.aufnahme(i));
}

} // namespace

class test_arbeitssitzung : public QObject
{
    Q_OBJECT
    sitzungsumgebung umgebung;
    QTemporaryDir &ordner = umgebung.ordner;
    const QStringList &bilder = umgebung.bilder;
    std::unique_ptr<ton::audiosystem> audio;

    std::unique_ptr<arbeitssitzung> oeffnen(const QString &konverter = {}, erhalt::sitzungsbeginn beginn = {})
    {
        return std::make_unique<arbeitssitzung>(bild::fotolisteLaden(bilder, nullptr), konverter, std::move(beginn));
    }

    // A converter that takes `sekunden` before it encodes with the real ffmpeg.
    QString langsamerKonverter(double sekunden)
    {
        return audiotest::skript(ordner, QStringLiteral("langsam-%1").arg(sekunden),
                                 "sleep " + QByteArray::number(sekunden) + "\nexec ffmpeg \"$@\"");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(umgebung.fotosAnlegen());
        audio = std::make_unique<ton::audiosystem>();
    }

    void init() { QVERIFY(umgebung.neueDaten()); }

    // The photos opened, nothing placed: nothing is unsaved.
    void spalte()
    {
        auto a = oeffnen();
        QCOMPARE(a->zustand().f.foto.size(), size_t(2));
        QCOMPARE(ansicht(*a).hoehen, (std::vector<int>{1008, 1792}));
        QVERIFY(!a->ungespeichert());
    }

    void setztNichts_data()
    {
        QTest::addColumn<long long>("x");
        QTest::addColumn<long long>("y");
        QTest::addColumn<QString>("grund"); // empty: the press places a point
        // Points 1 to 3 stand at (400, 300), (800, 300) and (400, 800); the radius is 17.
        const QString nahe3 = QStringLiteral("Zu nah an Punkt 3 – etwas weiter weg halten");
        QTest::newRow("auf Punkt 3") << 400LL << 800LL << nahe3;
        QTest::newRow("neben Punkt 3") << 430LL << 800LL << nahe3;
        QTest::newRow("näher an 1 als an 2") << 560LL << 300LL << QString();
        QTest::newRow("neben Punkt 1") << 400LL << 335LL << QStringLiteral("Zu nah an Punkt 1 – etwas weiter weg halten");
        QTest::newRow("rechts der Bilder") << 1344LL << 500LL << QStringLiteral("Hier ist kein Bild");
        QTest::newRow("links der Bilder") << -1LL << 500LL << QStringLiteral("Hier ist kein Bild");
        QTest::newRow("unter den Bildern") << 400LL << 2802LL << QStringLiteral("Hier ist kein Bild");
        QTest::newRow("rechts neben Punkt 2") << 1400LL << 300LL << QStringLiteral("Hier ist kein Bild");
        QTest::newRow("letzte Zeile") << 400LL << 2801LL << QString();
    }

    // A press that places nothing says why in the notice, once however long the key is held
    // (its repeats included), and again at the next press.
    void setztNichts()
    {
        QFETCH(long long, x);
        QFETCH(long long, y);
        QFETCH(QString, grund);
        auto w = oeffnen();
        for (const auto &[px, py] : {std::pair{400, 300}, std::pair{800, 300}, std::pair{400, 800}})
            punktSetzen(*w, px, py);
        QCOMPARE(w->zustand().p.anzahl(), 3);
        QSignalSpy hinweise(w.get(), &arbeitssitzung::hinweis);
        auto gruende = [&] {
            QStringList g;
            for (const QList<QVariant> &h : hinweise)
                if (h.at(0).toString().startsWith(QLatin1String("Zu nah")) || h.at(0).toString().startsWith(QLatin1String("Hier ist")))
                    g << h.at(0).toString();
            return g;
        };
        // Where a point is placed, the second press would be on it: once with Shift is enough.
        const std::vector<basis::linkeTaste> tasten = grund.isEmpty() ? std::vector{basis::linkeTaste::shift}
                                                               : std::vector{basis::linkeTaste::shift, basis::linkeTaste::strg};
        for (const basis::linkeTaste taste : tasten) {
            for (int wiederholt = 0; wiederholt < 3; ++wiederholt)
                QCOMPARE(w->druecken(taste, ansicht(*w), x, y), grund.isEmpty() && wiederholt == 0);
            w->loslassen(taste);
        }
        QCOMPARE(gruende(), grund.isEmpty() ? QStringList() : QStringList({grund, grund}));
        QCOMPARE(w->zustand().p.anzahl(), grund.isEmpty() ? 4 : 3);
    }

    // w plays a point and shows it as playing until its sound ends; w on it again or Escape stops
    // it; w on another point stops the first and plays the other.
    void wiedergabeSichtbarUndAnhaltbar()
    {
        AUDIO_NOETIG();
        auto w = oeffnen();
        const modell::sitzung &s = w->zustand();
        {
            audiotest::einspielen ton(audiotest::sinus(440, 3.0));
            QTest::qWait(200);
            for (const auto &[x, y] : {std::pair{400, 300}, std::pair{800, 300}}) {
                w->druecken(basis::linkeTaste::strg, ansicht(*w), x, y);
                QTest::qWait(1000);
                w->loslassen(basis::linkeTaste::strg);
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(arbeiter(*w, 0)->ton() && arbeiter(*w, 1)->ton(), 20000);
        QSignalSpy neu(w.get(), &arbeitssitzung::neuZeichnen);
        const auto spielt = [&] { return s.spielt ? s.p.nummerVon(*s.spielt) : -1; };

        w->wiedergeben(ansicht(*w), 400, 300);
        QCOMPARE(spielt(), 0);
        QVERIFY(!neu.isEmpty());
        w->wiedergeben(ansicht(*w), 805, 300); // the other point
        QCOMPARE(spielt(), 1);
        w->wiedergeben(ansicht(*w), 795, 300); // the playing one again
        QCOMPARE(spielt(), -1);
        w->wiedergeben(ansicht(*w), 600, 300); // beside the points: nothing changes
        QCOMPARE(spielt(), -1);
        w->wiedergeben(ansicht(*w), 400, 300);
        QCOMPARE(spielt(), 0);
        w->wiedergabeAnhalten(); // Escape
        QCOMPARE(spielt(), -1);

        // Played to its end (about a second), it is drawn settled again by itself.
        w->wiedergeben(ansicht(*w), 400, 300);
        QCOMPARE(spielt(), 0);
        neu.clear();
        QTest::qWait(500);
        QCOMPARE(spielt(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(spielt(), -1, 5000);
        QCOMPARE(neu.size(), 1);

        // A playing point removed (e) or undone takes its sound with it.
        w->wiedergeben(ansicht(*w), 800, 300);
        QCOMPARE(spielt(), 1);
        w->entfernen(ansicht(*w), 800, 300);
        QVERIFY(!s.spielt);
        w->wiedergeben(ansicht(*w), 400, 300);
        QCOMPARE(spielt(), 0);
        w->rueckgaengig(); // brings point 2 back: the playing one stays
        QCOMPARE(spielt(), 0);
        w->rueckgaengig(); // undoes point 2's placing
        w->rueckgaengig(); // undoes point 1's placing
        QVERIFY(!s.spielt);
        QCOMPARE(s.p.anzahl(), 0);
    }

    void anzeigetext_data()
    {
        QTest::addColumn<int>("puffer"); // the limit, in buffers as the recording counts it
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warnung");
        QTest::addColumn<QString>("ende"); // the notice when the limit ended the recording
        const int zwei = ton::aufnahme::einstellungen{}.grenze;
        const QString zweiEnde = QStringLiteral("Aufnahme nach 2 Minuten beendet");
        QTest::newRow("Anfang") << zwei << qint64(0) << QStringLiteral("0:00") << false << zweiEnde;
        QTest::newRow("eine Minute") << zwei << qint64(61999) << QStringLiteral("1:01") << false << zweiEnde;
        QTest::newRow("vor der Warnung") << zwei << qint64(109999) << QStringLiteral("1:49") << false << zweiEnde;
        QTest::newRow("Warnung") << zwei << qint64(110000) << QStringLiteral("1:50 – endet bei 2:00") << true << zweiEnde;
        QTest::newRow("kurz vor der Grenze") << zwei << qint64(119900) << QStringLiteral("1:59 – endet bei 2:00") << true << zweiEnde;
        // 45 s (969 buffers of 1,024 frames at 22,050 Hz are 44.998 s): texts and boundary follow.
        const QString kurzEnde = QStringLiteral("Aufnahme nach 45 Sekunden beendet");
        QTest::newRow("45 s, vor der Warnung") << 969 << qint64(34999) << QStringLiteral("0:34") << false << kurzEnde;
        QTest::newRow("45 s, Warnung") << 969 << qint64(35000) << QStringLiteral("0:35 – endet bei 0:45") << true << kurzEnde;
        QTest::newRow("90 s, Warnung") << 1938 << qint64(80000) << QStringLiteral("1:20 – endet bei 1:30") << true
                                       << QStringLiteral("Aufnahme nach 1 Minute und 30 Sekunden beendet");
    }

    // What the window writes beside the point being recorded, from when it warns, and what the
    // notice says when the limit ends the recording: all from the limit the session records with.
    void anzeigetext()
    {
        QFETCH(int, puffer);
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QFETCH(bool, warnung);
        QFETCH(QString, ende);
        ton::aufnahme::einstellungen e;
        e.grenze = puffer;
        const modell::aufnahmeanzeige a{0, ms, 0.0, e.grenzeMs()};
        QCOMPARE(a.zeit(), text);
        QCOMPARE(a.warnung(), warnung);
        QCOMPARE(modell::grenzeErreichtText(e.grenzeMs()), ende);
    }

    // While the key is held the session keeps the elapsed time and the level of the samples being
    // captured (a tone, then silence); at the release both are gone.
    void anzeigeWaehrendGehalten()
    {
        AUDIO_NOETIG();
        auto w = oeffnen();
        const modell::sitzung &s = w->zustand();
        QVERIFY(!s.anzeige);
        double lautPegel = 0, leisePegel = 1;
        qint64 zuletzt = -1;
        {
            audiotest::einspielen ton(audiotest::sinus(440, 1.2, 0.5));
            QTest::qWait(200);
            QVERIFY(w->druecken(basis::linkeTaste::strg, ansicht(*w), 400, 300));
            QVERIFY(s.anzeige && s.anzeige->punkt == s.p.kennung(0));
            QTest::qWait(700);
            QVERIFY(s.anzeige);
            lautPegel = s.anzeige->pegel;
            zuletzt = s.anzeige->ms;
            QVERIFY2(zuletzt >= 600 && zuletzt < 900, qPrintable(QString::number(zuletzt)));
        }
        QTest::qWait(1500); // the tone has ended: silence is captured
        QVERIFY(s.anzeige);
        leisePegel = s.anzeige->pegel;
        QVERIFY(s.anzeige->ms > zuletzt + 1000);
        w->loslassen(basis::linkeTaste::strg);
        QVERIFY(!s.anzeige);
        qInfo("Pegel beim Ton %.3f, in der Stille %.3f", lautPegel, leisePegel);
        QVERIFY2(lautPegel > 0.2 && leisePegel < 0.05, qPrintable(QStringLiteral("%1 / %2").arg(lautPegel).arg(leisePegel)));
    }

    // A key held past the limit: the recording ends at the limit, the point is settled at once
    // (the key still down) and the notice says why; the release changes nothing more.
    void grenzeWaehrendGehalten()
    {
        AUDIO_NOETIG();
        auto w = oeffnen();
        const modell::sitzung &s = w->zustand();
        w->aufnahmegrenzeSetzen(20); // 20 buffers: 0.93 s
        QSignalSpy hinweise(w.get(), &arbeitssitzung::hinweis);
        QSignalSpy neu(w.get(), &arbeitssitzung::neuZeichnen);
        audiotest::einspielen ton(audiotest::sinus(440, 3.0));
        QTest::qWait(200);
        QElapsedTimer uhr;
        uhr.start();
        QVERIFY(w->druecken(basis::linkeTaste::strg, ansicht(*w), 400, 300));
        // The display names the limit the session records with, and warns at once before so short a one.
        QVERIFY(s.anzeige);
        QCOMPARE(s.anzeige->zeit(), QStringLiteral("0:00 – endet bei 0:01"));
        QTRY_VERIFY_WITH_TIMEOUT(!s.p.laufend(), 5000);
        const qint64 bisDunkel = uhr.elapsed();
        QVERIFY(!neu.isEmpty());
        QTRY_VERIFY(std::any_of(hinweise.begin(), hinweise.end(), [&](const QList<QVariant> &h) {
            return h.at(0).toString() == QStringLiteral("Aufnahme nach 1 Sekunde beendet") && h.at(1).toULongLong() == s.p.kennung(0);
        }));
        qInfo("dunkel %lld ms nach dem Drücken (Grenze 929 ms)", bisDunkel);
        QVERIFY2(bisDunkel < 929 + 600, qPrintable(QString::number(bisDunkel)));
        QVERIFY(!w->druecken(basis::linkeTaste::strg, ansicht(*w), 400, 300)); // a repeat of the held key
        w->loslassen(basis::linkeTaste::strg);
        QCOMPARE(s.p.anzahl(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(arbeiter(*w, 0)->fertig(), 20000);
        QCOMPARE(int(arbeiter(*w, 0)->ton()->samples.size()), 20 * 1024);
    }

    // Hold left Ctrl for a second while a tone plays into the sound server, then w plays it back.
    void aufnahmeMitEchtemGeraet()
    {
        AUDIO_NOETIG();
        auto w = oeffnen();
        const modell::sitzung &s = w->zustand();
        int gespielt = 0;
        auto abspielen = s.abspielen;
        w->wiedergabeSetzen([&](const std::shared_ptr<modell::aufnahmegriff> &g) { ++gespielt; abspielen(g); });

        QProcess ton;
        ton.start(QStringLiteral("paplay"), {QStringLiteral("--raw"), QStringLiteral("--rate=22050"), QStringLiteral("--channels=1"),
                                            QStringLiteral("--format=s16le")});
        QVERIFY(ton.waitForStarted());
        const std::vector<qint16> sinus = audiotest::sinus(440, 2.0, 8000.0 / 32767.0);
        ton.write(reinterpret_cast<const char *>(sinus.data()), qint64(sinus.size() * sizeof(qint16)));
        ton.closeWriteChannel();

        w->druecken(basis::linkeTaste::strg, ansicht(*w), 400, 300);
        QTest::qWait(1000);
        w->loslassen(basis::linkeTaste::strg);
        const auto a = arbeiter(*w, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->fertig(), 20000);
        const auto klang = a->ton();
        QVERIFY(klang);
        const double sekunden = double(klang->samples.size()) / ton::abtastrate;
        QVERIFY2(sekunden > 0.8 && sekunden < 1.3, qPrintable(QString::number(sekunden)));
        QVERIFY(!a->mp3().isEmpty());

        w->wiedergeben(ansicht(*w), 400, 300);
        QCOMPARE(gespielt, 1);

        QVERIFY(QDir::setCurrent(ordner.path()));
        QSignalSpy gespeichert(&w->speicherung(), &speicherlauf::fertig);
        w->speichern();
        QTRY_COMPARE_WITH_TIMEOUT(gespeichert.size(), 1, 30000); // saved in the background
        const QByteArray text = lesen(ordner.filePath(QStringLiteral("feedback.html")));
        QCOMPARE(text.count("<audio id=\""), 1);
        QVERIFY(text.contains(QByteArray("<audio id=\"0\" onended = \"s0 = 1; anpassen();\" src=\"" + audiotest::alsDataUrl(a->mp3()) + "\"></audio>\n")));
        w->entfernen(ansicht(*w), 400 + 17, 300); // the edge still counts
        QCOMPARE(s.p.anzahl(), 0);
        ton.waitForFinished(5000);
    }

    // v: the page to send goes beside the session's page under its own name, in the background;
    // the session's page is neither written nor taken as the target, and nothing counts as saved.
    void verschicken()
    {
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        auto w = oeffnen();
        QCOMPARE(w->versandvorschlag(), ziel.filePath(QStringLiteral("feedback-klein.html")));
        QSignalSpy hinweise(w.get(), &arbeitssitzung::hinweis);
        QSignalSpy meldungen(w.get(), &arbeitssitzung::meldung);
        w->zumVerschickenSpeichern(ziel.filePath(QStringLiteral("feedback.html")));
        QCOMPARE(meldungen.size(), 1);
        QVERIFY(meldungen[0][1].toString().contains(QStringLiteral("braucht einen eigenen Namen, etwa „feedback-klein.html“")));

        w->zumVerschickenSpeichern(w->versandvorschlag());
        QTRY_VERIFY_WITH_TIMEOUT(!hinweise.isEmpty() && hinweise.last()[0].toString().startsWith(QStringLiteral("Zum Verschicken gespeichert: „feedback-klein.html“")),
                                 60000);
        QVERIFY(QFileInfo::exists(w->versandvorschlag()));
        QVERIFY(!QFileInfo::exists(ziel.filePath(QStringLiteral("feedback.html"))));
        QVERIFY(!w->speicherung().laeuft());
        QVERIFY(!w->ungespeichert());
        QVERIFY(QDir::setCurrent(ordner.path()));
    }

    // Closing while a comment key is held must not leave a worker capturing for minutes.
    void schliessenBeiGehaltenerTaste()
    {
        AUDIO_NOETIG();
        auto w = oeffnen();
        w->druecken(basis::linkeTaste::strg, ansicht(*w), 400, 300);
        const auto a = arbeiter(*w, 0);
        QTest::qWait(300);
        QVERIFY(!a->fertig());
        QSignalSpy neu(w.get(), &arbeitssitzung::neuZeichnen);
        QCOMPARE(w->schliessen(), schliessweg::fragen); // the point is in no page
        QCOMPARE(neu.size(), 1);                        // its circle shows its settled colour
        QElapsedTimer uhr;
        uhr.start();
        QVERIFY(a->abwarten(std::chrono::seconds(20))); // closing alone ends the capture
        QVERIFY2(uhr.elapsed() < 20000, qPrintable(QString::number(uhr.elapsed())));
        QVERIFY(a->ton());
        w.reset();
    }

    // Keys during a save act on the live points; the page holds the points of the moment s was
    // pressed, with the recording still being encoded then; an s during the save saves again after it.
    void speichernBlockiertKeineTasten()
    {
        AUDIO_NOETIG();
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        auto w = oeffnen(langsamerKonverter(3));
        const modell::sitzung &s = w->zustand();
        int gespielt = 0;
        w->wiedergabeSetzen([&](const std::shared_ptr<modell::aufnahmegriff> &) { ++gespielt; });
        std::vector<QByteArray> seiten;
        connect(&w->speicherung(), &speicherlauf::fertig, this, [&](const speicherende &e) {
            QVERIFY2(e.seite, qPrintable(e.seite.satz()));
            seiten.push_back(lesen(ziel.filePath(QStringLiteral("feedback.html"))));
        });

        w->druecken(basis::linkeTaste::strg, ansicht(*w), 400, 300);
        QTest::qWait(400);
        w->loslassen(basis::linkeTaste::strg);
        const auto erste = arbeiter(*w, 0);
        const double ersteH = s.p.horizontal(0);
        w->speichern();
        QVERIFY(w->speicherung().laeuft());
        QVERIFY(!erste->fertig()); // the converter takes three seconds

        // Every key acts at once, while the save waits for the first recording.
        QElapsedTimer uhr;
        uhr.start();
        w->druecken(basis::linkeTaste::strg, ansicht(*w), 800, 500);
        QCOMPARE(s.p.anzahl(), 2);
        QTest::qWait(300);
        w->loslassen(basis::linkeTaste::strg);
        QVERIFY(!s.p.laufend());
        const auto zweite = arbeiter(*w, 1);
        QTRY_VERIFY(zweite->ton());
        w->wiedergeben(ansicht(*w), 800, 500);
        QCOMPARE(gespielt, 1);
        w->entfernen(ansicht(*w), 400, 300);
        QCOMPARE(s.p.anzahl(), 1);
        w->speichern();
        QVERIFY2(seiten.empty() && uhr.elapsed() < 2500, qPrintable(QString::number(uhr.elapsed())));

        QTRY_COMPARE_WITH_TIMEOUT(seiten.size(), std::size_t(2), 30000);
        QVERIFY(!w->speicherung().laeuft());
        const auto audio = [](const QByteArray &seite, const std::shared_ptr<ton::aufnahme> &a) {
            return seite.count("<audio id=") == 1 && !a->mp3().isEmpty()
                   && seite.contains(QByteArray("<audio id=\"0\" onended = \"s0 = 1; anpassen();\" src=\"" + audiotest::alsDataUrl(a->mp3()) + "\"></audio>\n"));
        };
        // The first page: the point removed meanwhile, with its recording; the second: the point added.
        QVERIFY(audio(seiten[0], erste));
        QVERIFY(seiten[0].contains(QByteArray("  px[0] = Math.floor(" + seite::zahltext(ersteH) + " * t.width);\n")));
        QVERIFY(audio(seiten[1], zweite));
        QVERIFY(seiten[1].contains(QByteArray("  px[0] = Math.floor(" + seite::zahltext(s.p.horizontal(0)) + " * t.width);\n")));
        QCOMPARE(s.p.anzahl(), 1);
    }

    // Closing during a save: the window may go at once, the page is written, and then the event
    // loop ends as at the program's end. A save that fails brings the window back with its points
    // and the message instead.
    void schliessenWaehrendSpeichern_data()
    {
        QTest::addColumn<bool>("ordnerDa");
        QTest::newRow("gespeichert") << true;
        QTest::newRow("Ordner fehlt") << false;
    }
    void schliessenWaehrendSpeichern()
    {
        QFETCH(bool, ordnerDa);
        QTemporaryDir basis;
        QVERIFY(basis.isValid());
        const QString ziel = basis.filePath(QStringLiteral("arbeit"));
        QVERIFY(QDir().mkpath(ziel));
        QVERIFY(QDir::setCurrent(ziel));
        // Points without a worker get a silent recording, encoded while saving by the slow converter.
        auto w = oeffnen(langsamerKonverter(2));
        w->aufnahmeQuelleSetzen([] { return std::shared_ptr<modell::aufnahmegriff>(); });
        punktSetzen(*w, 400, 300);
        if (!ordnerDa)
            QVERIFY(QDir(ziel).removeRecursively());

        QSignalSpy wieder(w.get(), &arbeitssitzung::wiederZeigen);
        QSignalSpy angeboten(w.get(), &arbeitssitzung::ordnerAnbieten);
        w->speichern();
        QTest::qWait(200);
        QCOMPARE(w->schliessen(), schliessweg::schliessen);
        QVERIFY(w->speicherung().laeuft());
        const QString seite = QDir(ziel).filePath(QStringLiteral("feedback.html"));
        if (ordnerDa) {
            // The event loop of the program: it ends by itself once the page is written. The
            // brake is this function's own: it must not fire into a later test.
            bool gebremst = false;
            QTimer notbremse;
            notbremse.setSingleShot(true);
            connect(&notbremse, &QTimer::timeout, this, [&] { gebremst = true; QCoreApplication::quit(); });
            notbremse.start(20000);
            QCoreApplication::exec();
            QVERIFY(!gebremst);
            QVERIFY(!w->speicherung().laeuft());
            QCOMPARE(lesen(seite).count("<audio id="), 1);
            QCOMPARE(wieder.size(), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(wieder.size(), 1, 20000);
        QCOMPARE(angeboten.size(), 1);
        const QString text = angeboten.at(0).at(0).toString();
        QVERIFY2(text.contains(QStringLiteral("Den Ordner „%1“ gibt es nicht").arg(ziel)), qPrintable(text));
        QCOMPARE(w->zustand().p.anzahl(), 1);

        // Saved in the folder the user chose instead, which a notice then names.
        QSignalSpy hinweise(w.get(), &arbeitssitzung::hinweis);
        w->ordnerGewaehlt(basis.path());
        QTRY_COMPARE_WITH_TIMEOUT(hinweise.size(), 1, 20000);
        QCOMPARE(lesen(basis.filePath(QStringLiteral("feedback.html"))).count("<audio id="), 1);
        const QString geschrieben = basis.filePath(QStringLiteral("feedback.html"));
        QCOMPARE(hinweise.at(0).at(0).toString(), gespeichertText(geschrieben, QFileInfo(geschrieben).size()));
        QVERIFY(!w->ungespeichert());
    }

    // After a save the user hears what matters: a note for a point that went with a silent
    // recording; a warning, and no other folder offered, for a page that the folder did not refuse.
    void meldungNachSpeichern_data()
    {
        QTest::addColumn<QString>("konverter");
        QTest::addColumn<bool>("geschrieben");
        QTest::addColumn<QString>("text");
        QTest::newRow("stille Aufnahme") << QStringLiteral("ffmpeg") << true
                                         << "Für Punkt 1 auf Foto 1 (a.png) gab es keine Aufnahme; er wurde mit einer stillen Aufnahme gespeichert.";
        QTest::newRow("kein Konverter") << QStringLiteral("/gibt/es/nicht/ffmpeg") << false
                                        << "Für Punkt 1 auf Foto 1 (a.png) gibt es keine Aufnahme, und eine stille Ersatzaufnahme ließ sich nicht erzeugen: ";
    }
    void meldungNachSpeichern()
    {
        QFETCH(QString, konverter);
        QFETCH(bool, geschrieben);
        QFETCH(QString, text);
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        auto w = oeffnen(konverter);
        w->aufnahmeQuelleSetzen([] { return std::shared_ptr<modell::aufnahmegriff>(); });
        punktSetzen(*w, 400, 300);
        std::vector<std::pair<meldungsart, QString>> meldungen;
        connect(w.get(), &arbeitssitzung::meldung, this, [&](meldungsart art, const QString &t) { meldungen.emplace_back(art, t); });
        QSignalSpy angeboten(w.get(), &arbeitssitzung::ordnerAnbieten);
        w->speichern();
        QTRY_VERIFY_WITH_TIMEOUT(!w->speicherung().laeuft(), 20000);
        QCOMPARE(meldungen.size(), std::size_t(1));
        QVERIFY(meldungen[0].first == (geschrieben ? meldungsart::hinweis : meldungsart::warnung));
        QVERIFY2(meldungen[0].second.startsWith(text), qPrintable(meldungen[0].second));
        QCOMPARE(angeboten.size(), 0);
        QCOMPARE(QFileInfo::exists(ziel.filePath(QStringLiteral("feedback.html"))), geschrieben);
        QCOMPARE(w->ungespeichert(), !geschrieben);
    }

    // A recording that does not finish in time (its key still held here, as a capture held up by
    // the sound server would be): s writes every finished point, names the missing one, and the
    // session stays unsaved until a page holds that one too.
    void unfertigeAufnahme()
    {
        AUDIO_NOETIG();
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        const QString seite = ziel.filePath(QStringLiteral("feedback.html"));
        auto w = oeffnen(QStringLiteral("ffmpeg"));
        w->speicherung().fristenSetzen(std::chrono::milliseconds(800), std::chrono::seconds(20));
        punktSetzen(*w, 400, 300);
        QTRY_VERIFY_WITH_TIMEOUT(arbeiter(*w, 0)->fertig(), 20000);
        w->druecken(basis::linkeTaste::strg, ansicht(*w), 900, 300);
        QStringList hinweise;
        connect(w.get(), &arbeitssitzung::meldung, this, [&](meldungsart, const QString &t) { hinweise << t; });
        w->speichern();
        QTRY_VERIFY_WITH_TIMEOUT(!w->speicherung().laeuft(), 20000);
        QCOMPARE(lesen(seite).count("<audio id=\""), 1);
        QCOMPARE(hinweise.size(), 1);
        QVERIFY2(hinweise[0].startsWith(QStringLiteral("Die Aufnahme von Punkt 2 auf Foto 1 (a.png) ist noch nicht fertig;")), qPrintable(hinweise[0]));
        QVERIFY(w->ungespeichert());

        w->loslassen(basis::linkeTaste::strg);
        QTRY_VERIFY_WITH_TIMEOUT(arbeiter(*w, 1)->fertig(), 20000);
        w->speichern();
        QTRY_VERIFY_WITH_TIMEOUT(!w->speicherung().laeuft(), 20000);
        QCOMPARE(lesen(seite).count("<audio id=\""), 2);
        QVERIFY(!w->ungespeichert());
    }

    // Two sessions in one folder: the second's s does not replace the first's page without the
    // question, and without a question (the desktop session's end) it goes under a name of its
    // own; the first replaces its own page unasked. Whose page it is, the save's thread finds out.
    void seiteEinerAnderenSitzung()
    {
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        const QString seite = ziel.filePath(QStringLiteral("feedback.html"));
        const QString neu = ziel.filePath(QStringLiteral("feedback-2.html"));
        const auto ohneGeraet = [] { return std::shared_ptr<modell::aufnahmegriff>(); };
        auto erste = oeffnen(QStringLiteral("ffmpeg"));
        erste->aufnahmeQuelleSetzen(ohneGeraet);
        punktSetzen(*erste, 400, 300);
        QSignalSpy ersteFertig(&erste->speicherung(), &speicherlauf::fertig);
        erste->speichern();
        QTRY_COMPARE_WITH_TIMEOUT(ersteFertig.size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(einJournal().seiten.size() == 1, 20000); // the page in its journal
        const QByteArray vomErsten = lesen(seite);
        QVERIFY(!vomErsten.isEmpty());

        auto zweite = oeffnen(QStringLiteral("ffmpeg"));
        zweite->aufnahmeQuelleSetzen(ohneGeraet);
        punktSetzen(*zweite, 500, 200);
        QSignalSpy vergeben(zweite.get(), &arbeitssitzung::seiteVergeben);
        QSignalSpy zweiteFertig(&zweite->speicherung(), &speicherlauf::fertig);
        zweite->speichern();
        QTRY_COMPARE_WITH_TIMEOUT(vergeben.size(), 1, 20000);
        QCOMPARE(vergeben[0][0].toString(),
                 QStringLiteral("„%1“ hat eine andere Klangmal-Sitzung gespeichert, die noch läuft oder abgebrochen wurde. "
                                "Ihre Kommentare unter „feedback-2.html“ speichern, damit jene Seite erhalten bleibt?")
                     .arg(QDir::toNativeSeparators(seite)));
        QCOMPARE(vergeben[0][1].toString(), neu);
        QVERIFY(!zweite->speicherung().laeuft());
        QCOMPARE(lesen(seite), vomErsten);
        QVERIFY(!QFile::exists(neu));
        QVERIFY(zweite->ungespeichert());

        zweite->speichern(false);
        QTRY_COMPARE_WITH_TIMEOUT(zweiteFertig.size(), 2, 20000);
        QVERIFY(lesen(neu).endsWith("</html>\n"));
        QCOMPARE(lesen(seite), vomErsten);
        QCOMPARE(vergeben.size(), 1);
        QVERIFY(!zweite->ungespeichert());

        punktSetzen(*erste, 600, 500);
        erste->speichern();
        QTRY_COMPARE_WITH_TIMEOUT(ersteFertig.size(), 2, 20000);
        QVERIFY(lesen(seite) != vomErsten);
        QVERIFY(!erste->ungespeichert());
    }

    // Two sessions in one folder whose saves overlap: the first asked for, slow (its converter
    // waits), the second quick. The second's page is there first; the first looks again right
    // before its page goes into place, and asks (or, without a question, takes a free name)
    // instead of replacing it. A session whose page was replaced after all (the other said
    // "Ersetzen") counts as unsaved again: closing asks, and its journal stays.
    void ueberlappendeSpeicherungen_data()
    {
        QTest::addColumn<bool>("fragen");
        QTest::newRow("mit Frage") << true;
        QTest::newRow("ohne Frage") << false;
    }
    void ueberlappendeSpeicherungen()
    {
        QFETCH(bool, fragen);
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        const QString seite = ziel.filePath(QStringLiteral("feedback.html"));
        const QString neu = ziel.filePath(QStringLiteral("feedback-2.html"));
        const auto ohneGeraet = [] { return std::shared_ptr<modell::aufnahmegriff>(); };
        auto langsame = oeffnen(langsamerKonverter(3));
        langsame->aufnahmeQuelleSetzen(ohneGeraet);
        punktSetzen(*langsame, 400, 300);
        auto schnelle = oeffnen(QStringLiteral("ffmpeg"));
        schnelle->aufnahmeQuelleSetzen(ohneGeraet);
        punktSetzen(*schnelle, 500, 200);
        QSignalSpy langsamFertig(&langsame->speicherung(), &speicherlauf::fertig);
        QSignalSpy schnellFertig(&schnelle->speicherung(), &speicherlauf::fertig);
        QSignalSpy vergeben(langsame.get(), &arbeitssitzung::seiteVergeben);
        QStringList langsamWohin; // where each of the slow session's saves went; empty when none was written
        connect(&langsame->speicherung(), &speicherlauf::fertig, this,
                [&](const speicherende &e) { langsamWohin << (e.seite ? e.seite->seite.pfad : QString()); });

        langsame->speichern(fragen);
        QTest::qWait(150);
        schnelle->speichern();
        QTRY_COMPARE_WITH_TIMEOUT(schnellFertig.size(), 1, 20000);
        const QByteArray vomSchnellen = lesen(seite);
        QVERIFY(vomSchnellen.endsWith("</html>\n"));
        QVERIFY(!schnelle->ungespeichert());
        QTRY_COMPARE_WITH_TIMEOUT(langsamFertig.size(), 1, 20000);
        QCOMPARE(lesen(seite), vomSchnellen);
        if (fragen) {
            QCOMPARE(vergeben.size(), 1);
            QVERIFY2(vergeben[0][0].toString().contains(QStringLiteral("„feedback-2.html“")), qPrintable(vergeben[0][0].toString()));
            QCOMPARE(vergeben[0][1].toString(), neu);
            QVERIFY(!QFile::exists(neu));
            QCOMPARE(langsamWohin, QStringList{QString()});
            QVERIFY(langsame->ungespeichert());
            // The user replaces it after all: the quick session's page is gone, and so it is unsaved.
            langsame->seiteVergebenBeantwortet(vergebenantwort::ersetzen, neu);
            QTRY_COMPARE_WITH_TIMEOUT(langsamFertig.size(), 2, 20000);
            QVERIFY(lesen(seite) != vomSchnellen);
            QVERIFY(!langsame->ungespeichert());
            QVERIFY(schnelle->ungespeichert());
            QCOMPARE(schnelle->schliessen(), schliessweg::fragen);
            QCOMPARE(journale().size(), 2);
        } else {
            QCOMPARE(vergeben.size(), 0);
            QVERIFY(lesen(neu).endsWith("</html>\n"));
            QCOMPARE(langsamWohin, QStringList{neu});
            QVERIFY(!langsame->ungespeichert());
            QVERIFY(!schnelle->ungespeichert());
        }
        QVERIFY(!QFile::exists(ziel.filePath(QStringLiteral(".feedback.html.sperre"))));
    }

    // The answers to the close question and to the desktop session's end, and what each leaves.
    void schliessantworten_data()
    {
        QTest::addColumn<schliessantwort>("antwort");
        QTest::addColumn<bool>("geschlossen");
        QTest::addColumn<bool>("seite");
        QTest::newRow("Speichern") << schliessantwort::speichern << true << true;
        QTest::newRow("Verwerfen") << schliessantwort::verwerfen << true << false;
        QTest::newRow("Abbrechen") << schliessantwort::abbrechen << false << false;
    }
    void schliessantworten()
    {
        QFETCH(schliessantwort, antwort);
        QFETCH(bool, geschlossen);
        QFETCH(bool, seite);
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        const QString pfad = ziel.filePath(QStringLiteral("feedback.html"));
        {
            auto unveraendert = oeffnen();
            QCOMPARE(unveraendert->schliessen(), schliessweg::schliessen);
            QCOMPARE(unveraendert->sitzungEndet(true), sitzungsendeweg::weiter);
        }
        auto w = oeffnen(QStringLiteral("ffmpeg"));
        w->aufnahmeQuelleSetzen([] { return std::shared_ptr<modell::aufnahmegriff>(); });
        punktSetzen(*w, 400, 300);
        QVERIFY(w->ungespeichert());
        QCOMPARE(w->schliessen(), schliessweg::fragen);
        QCOMPARE(w->schliessfrageBeantwortet(antwort), geschlossen);
        if (geschlossen)
            QCOMPARE(w->schliessen(), schliessweg::schliessen);
        else
            QCOMPARE(w->schliessen(), schliessweg::fragen);
        QTRY_VERIFY_WITH_TIMEOUT(!w->speicherung().laeuft(), 20000);
        QCOMPARE(QFile::exists(pfad), seite);
        QCOMPARE(w->ungespeichert(), !seite);

        // The desktop session's end: without a question allowed the work stays for the journal and
        // closing asks no more until a key comes; with one, the answer decides, a save waited for.
        QFile::remove(pfad);
        auto e = oeffnen(QStringLiteral("ffmpeg"));
        e->aufnahmeQuelleSetzen([] { return std::shared_ptr<modell::aufnahmegriff>(); });
        punktSetzen(*e, 400, 300);
        QCOMPARE(e->sitzungEndet(false), sitzungsendeweg::weiter);
        QVERIFY(e->ungespeichert());
        QCOMPARE(e->schliessen(), schliessweg::schliessen);
        e->tasteKam();
        QCOMPARE(e->schliessen(), schliessweg::fragen);
        QCOMPARE(e->sitzungEndet(true), sitzungsendeweg::fragen);
        QCOMPARE(e->sitzungsendeBeantwortet(antwort), geschlossen);
        QCOMPARE(QFile::exists(pfad), seite); // written before the answer
        QCOMPARE(e->ungespeichert(), !seite);
    }

    // Every finished recording and every removal reaches the journal in the data folder; a save
    // is noted there with the page's points, and the journal goes on.
    void journalDerSitzung()
    {
        AUDIO_NOETIG();
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        auto w = oeffnen();
        const modell::sitzung &s = w->zustand();
        QVERIFY(journale().isEmpty());
        punktSetzen(*w, 400, 300);
        punktSetzen(*w, 800, 300);
        QTRY_VERIFY_WITH_TIMEOUT(einJournal().punkte.size() == 2 && !einJournal().punkte[1].mp3.isEmpty(), 20000);
        erhalt::journalinhalt j = einJournal();
        QCOMPARE(j.quellen.size(), size_t(2));
        QCOMPARE(j.quellen[1].pfad, QFileInfo(bilder[1]).absoluteFilePath());
        QCOMPARE(j.punkte[1].horizontal, s.p.horizontal(1));
        QCOMPARE(arbeiter(*w, 1)->mp3(), j.punkte[1].mp3);

        w->entfernen(ansicht(*w), 400, 300);
        QTRY_VERIFY(einJournal().punkte.size() == 1);
        QCOMPARE(einJournal().punkte[0].horizontal, s.p.horizontal(0));

        QSignalSpy gespeichert(&w->speicherung(), &speicherlauf::fertig);
        w->speichern();
        QTRY_COMPARE_WITH_TIMEOUT(gespeichert.size(), 1, 20000);
        QVERIFY(!w->ungespeichert());
        QTRY_VERIFY(einJournal().seiten.size() == 1);
        j = einJournal();
        QCOMPARE(j.seiten[0].datei.pfad, ziel.filePath(QStringLiteral("feedback.html")));
        QCOMPARE(j.seiten[0].datei.fotos, 2);
        QCOMPARE(j.seiten[0].kennungen, std::vector<quint64>{1}); // the second point's number
        QVERIFY(!j.nachLetzterSeite);

        punktSetzen(*w, 600, 500);
        QVERIFY(w->ungespeichert());
        QTRY_VERIFY_WITH_TIMEOUT(einJournal().punkte.size() == 2, 20000);
        j = einJournal();
        QCOMPARE(j.quellen.size(), size_t(2)); // still the pictures the session began with
        QCOMPARE(j.punkte[1].kennung, quint64(2)); // by its place in the session
        QVERIFY(j.nachLetzterSeite);

        // Ended by a signal rather than closed: the journal keeps the work.
        w.reset();
        QCOMPARE(einJournal().punkte.size(), size_t(2));
    }

    // A released recording is on the disk before its encoding ends: a kill while the converter
    // works loses nothing. Once encoded, its MP3 takes the samples' place.
    void journalVorDemKodieren()
    {
        AUDIO_NOETIG();
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        auto w = oeffnen(langsamerKonverter(8));
        w->druecken(basis::linkeTaste::strg, ansicht(*w), 400, 300);
        QTest::qWait(400);
        w->loslassen(basis::linkeTaste::strg);
        const auto a = arbeiter(*w, 0);
        QTRY_VERIFY_WITH_TIMEOUT(einJournal().punkte.size() == 1, 4000);
        QVERIFY(!a->fertig()); // the converter still works
        const erhalt::journalinhalt j = einJournal();
        QVERIFY(j.punkte[0].mp3.isEmpty());
        const std::vector<qint16> &samples = a->ton()->samples;
        QCOMPARE(j.punkte[0].pcm, QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 2)));
        QCOMPARE(j.punkte[0].horizontal, w->zustand().p.horizontal(0));

        QVERIFY(a->abwarten(std::chrono::seconds(30)));
        QTRY_VERIFY_WITH_TIMEOUT(!einJournal().punkte.at(0).mp3.isEmpty(), 5000);
        QCOMPARE(einJournal().punkte.size(), size_t(1));
        QCOMPARE(a->mp3(), einJournal().punkte[0].mp3);
        QVERIFY(einJournal().punkte[0].pcm.isEmpty());
    }

    // Undo and redo of placing and removing: a removed point comes back whole, at its place in
    // the list; a new change forgets what was undone; each step counts as unsaved work. A press
    // that was part of a shortcut leaves nothing, not even a step to undo.
    void rueckgaengigUndWiederholen()
    {
        auto w = oeffnen();
        w->aufnahmeQuelleSetzen([] { return std::shared_ptr<modell::aufnahmegriff>(); });
        punktSetzen(*w, 200, 300);
        punktSetzen(*w, 600, 300);
        punktSetzen(*w, 1000, 300);
        const auto drei = punkte(*w);
        w->entfernen(ansicht(*w), 600, 300);
        const auto zwei = punkte(*w);
        QCOMPARE(zwei.size(), size_t(2));

        w->rueckgaengig();
        QCOMPARE(punkte(*w), drei);
        w->wiederholen();
        QCOMPARE(punkte(*w), zwei);
        w->rueckgaengig();
        w->rueckgaengig(); // the third point's placing
        QCOMPARE(punkte(*w), (std::vector{drei[0], drei[1]}));
        w->wiederholen();
        QCOMPARE(punkte(*w), drei);
        w->wiederholen(); // the removal again
        QCOMPARE(punkte(*w), zwei);
        w->wiederholen(); // nothing left to redo
        QCOMPARE(punkte(*w), zwei);
        for (int i = 0; i < 4; ++i)
            w->rueckgaengig(); // all three placings and the removal; then nothing
        QVERIFY(punkte(*w).empty());
        // Back to the start is still a change: the close question asks.
        QVERIFY(w->ungespeichert());
        QCOMPARE(w->schliessen(), schliessweg::fragen);

        w->wiederholen();
        punktSetzen(*w, 800, 1500); // a new change: what was undone is forgotten
        w->wiederholen();
        QCOMPARE(w->zustand().p.anzahl(), 2);

        // Strg held for Strg+Z: its point goes as if never placed, the undo takes the last change.
        const quint64 stand = w->zustand().p.stand();
        QVERIFY(w->druecken(basis::linkeTaste::strg, ansicht(*w), 400, 700));
        QCOMPARE(w->zustand().p.anzahl(), 3);
        w->kuerzel(basis::linkeTaste::shift); // the other key's shortcut does not touch it
        QCOMPARE(w->zustand().p.anzahl(), 3);
        w->kuerzel(basis::linkeTaste::strg);
        QCOMPARE(w->zustand().p.anzahl(), 2);
        QVERIFY(!w->zustand().p.laufend());
        QCOMPARE(w->zustand().p.stand(), stand);
        QVERIFY(!w->druecken(basis::linkeTaste::strg, ansicht(*w), 400, 700)); // the held key's repeats
        w->loslassen(basis::linkeTaste::strg);
        w->rueckgaengig();
        QCOMPARE(punkte(*w), (std::vector{drei[0]}));
        // Strg+Y: Strg's press does not make the redo forget what it would redo.
        QVERIFY(w->druecken(basis::linkeTaste::strg, ansicht(*w), 400, 700));
        w->kuerzel(basis::linkeTaste::strg);
        w->wiederholen();
        QCOMPARE(w->zustand().p.anzahl(), 2);
    }

    // The journal follows undo and redo; after a crash following e the restored session brings
    // the point back with undo, its recording byte for byte, at its place.
    void rueckgaengigNachAbsturz()
    {
        AUDIO_NOETIG();
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        auto w = oeffnen();
        punktSetzen(*w, 400, 300);
        punktSetzen(*w, 800, 300);
        QTRY_VERIFY_WITH_TIMEOUT(einJournal().punkte.size() == 2 && !einJournal().punkte[1].mp3.isEmpty()
                                     && !einJournal().punkte[0].mp3.isEmpty(), 20000);
        const erhalt::journalpunkt erster = einJournal().punkte[0];
        const auto vorher = punkte(*w);
        const double zweiterH = w->zustand().p.horizontal(1);
        w->entfernen(ansicht(*w), 400, 300);
        QTRY_VERIFY(einJournal().punkte.size() == 1);
        w->rueckgaengig();
        QTRY_VERIFY(einJournal().punkte.size() == 2);
        QCOMPARE(einJournal().punkte[0].mp3, erster.mp3);
        QCOMPARE(punkte(*w), vorher);
        w->wiederholen();
        QTRY_VERIFY(einJournal().punkte.size() == 1);
        QTRY_VERIFY(einJournal().entfernteAufnahmen.size() == 1);

        w.reset(); // the session ends without a save: the journal keeps the work
        const QString altesJournal = journale().front();
        erhalt::wiederherstellung r = erhalt::wiederherstellen({einJournal()}).result();
        QVERIFY2(r.meldung.isEmpty(), qPrintable(r.meldung));
        auto neu = std::make_unique<arbeitssitzung>(std::move(r.fotos), QString(), std::move(r.beginn));
        QCOMPARE(neu->zustand().p.anzahl(), 1);
        QCOMPARE(neu->zustand().p.horizontal(0), zweiterH);
        neu->rueckgaengig();
        QCOMPARE(neu->zustand().p.anzahl(), 2);
        QCOMPARE(neu->zustand().p.wert(0).horizontal, erster.horizontal);
        const auto a = arbeiter(*neu, 0);
        QTRY_VERIFY_WITH_TIMEOUT(a->fertig(), 20000);
        QCOMPARE(a->mp3(), erster.mp3);
        // The new journal holds it again, as the point it is, and a second crash keeps it.
        const auto neues = [&] {
            QStringList j = journale();
            j.removeAll(altesJournal);
            return j.size() == 1 ? journalOderLeer(j.front()) : erhalt::journalinhalt{};
        };
        QTRY_VERIFY(neues().punkte.size() == 2);
        QCOMPARE(neues().punkte[0].mp3, erster.mp3);
        neu->wiederholen();
        QTRY_VERIFY(neues().punkte.size() == 1 && neues().entfernteAufnahmen.size() == 1);
    }

    // A restored session opens as unsaved work; its recordings play and go into the page, the one
    // kept as MP3 byte for byte, and the new journal holds them from the start.
    void wiederhergestellteSitzung()
    {
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        const basis::ergebnis<QByteArray> mp3 = ton::alsMp3(ton::klang{audiotest::sinus(440, 0.5)}, QString(), std::chrono::seconds(30));
        QVERIFY(mp3);
        const std::vector<qint16> samples = audiotest::sinus(660, 0.5);
        erhalt::sitzungsbeginn b;
        b.ungespeichert = true;
        b.aufnahmen = {{{1, 0.5, 0.25, modell::gruenDunkel}, 0, *mp3, {}},
                       {{0, 0.25, 0.5, modell::rotDunkel}, 0, {}, QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 2))}};
        auto w = oeffnen({}, std::move(b));
        QVERIFY(w->ungespeichert());
        const modell::sitzung &s = w->zustand();
        QCOMPARE(s.p.anzahl(), 2);
        QCOMPARE(s.p.farbe(0), modell::gruenDunkel);
        QTRY_VERIFY_WITH_TIMEOUT(arbeiter(*w, 0)->fertig() && arbeiter(*w, 1)->fertig(), 20000);
        QVERIFY(std::abs(audiotest::frequenz(arbeiter(*w, 0)->ton()->samples) - 440) < 15);
        QCOMPARE(arbeiter(*w, 1)->ton()->samples, samples);
        QTRY_VERIFY(einJournal().punkte.size() == 2);
        QCOMPARE(einJournal().punkte[0].mp3, *mp3);

        QSignalSpy gespeichert(&w->speicherung(), &speicherlauf::fertig);
        w->speichern();
        QTRY_COMPARE_WITH_TIMEOUT(gespeichert.size(), 1, 20000);
        const QByteArray text = lesen(ziel.filePath(QStringLiteral("feedback.html")));
        QVERIFY(text.contains(QByteArray("<audio id=\"0\" onended = \"s0 = 1; anpassen();\" src=\"" + audiotest::alsDataUrl(*mp3) + "\"></audio>")));
        QCOMPARE(text.count("<audio id="), 2);
        QVERIFY(!w->ungespeichert());
        QCOMPARE(w->schliessen(), schliessweg::schliessen);
    }
};

QTEST_GUILESS_MAIN(test_arbeitssitzung)
#include "test_arbeitssitzung.moc"
