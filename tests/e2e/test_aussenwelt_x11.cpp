// The world outside the real program, as an unlucky user's machine behaves: two windows in one
// folder whose saves overlap, a picture replaced by a pipe before s, the sound server stopping
// (SIGSTOP) while a key is held or a sound plays, SIGHUP from a closed terminal. Each time the
// work is kept, the window answers, and the program ends within seconds of being closed.
#include "datei.h"
#include "tonserver.h"
#include "xsitzung.h"

#include "erhalt/journal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <sys/stat.h>

using namespace xsitzung;

namespace {

enum class ende { verwerfen, sigterm, schliessen, sighup };

} // namespace

Q_DECLARE_METATYPE(ende)

class test_aussenwelt_x11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner; // the working folder, with the photos
    std::unique_ptr<QTemporaryDir> daten;  // the program's data folder

    std::unique_ptr<lauf> starten(const QStringList &argumente, const QProcessEnvironment &mehr = {})
    {
        return std::make_unique<lauf>(argumente, ordner->path(), daten->path(), QString(), mehr);
    }

    QStringList journale() const
    {
        const QDir d(daten->filePath(QStringLiteral("klangmal/wiederherstellung")));
        QStringList pfade;
        for (const QString &name : d.entryList({QStringLiteral("*.journal")}, QDir::Files))
            pfade << d.filePath(name);
        return pfade;
    }
    // The recordings the journals hold, all together.
    int journalpunkte() const
    {
        int n = 0;
        for (const QString &j : journale())
            if (const basis::ergebnis<erhalt::journalinhalt> i = erhalt::journalLesen(j))
                n += int(i->punkte.size());
        return n;
    }

    // The program started with `argumente`, its window shown and one point on foto.png recorded
    // and in the journal; null when any of that fails.
    std::unique_ptr<lauf> mitEinemPunkt(const QStringList &argumente = {QStringLiteral("foto.png")})
    {
        auto l = starten(argumente);
        if (!l->arbeitsfenster())
            return nullptr;
        QTest::qWait(1200); // past the width watcher's first look
        if (!l->punkt(300, 300, 0.6) || !QTest::qWaitFor([&] { return journalpunkte() == 1; }, 20000))
            return nullptr;
        return l;
    }

    // A converter on PATH that waits `sekunden`, then is the real ffmpeg.
    QProcessEnvironment langsamerKonverter(double sekunden)
    {
        QDir(ordner->path()).mkdir(QStringLiteral("bin"));
        const QString pfad = ordner->filePath(QStringLiteral("bin/ffmpeg"));
        QFile f(pfad);
        if (f.open(QIODevice::WriteOnly))
            f.write("#!/bin/sh\nsleep " + QByteArray::number(sekunden) + "\nexec /usr/bin/ffmpeg \"$@\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        QProcessEnvironment e;
        e.insert(QStringLiteral("PATH"), ordner->filePath(QStringLiteral("bin")) + u':' + qEnvironmentVariable("PATH"));
        return e;
    }

    // Waits for the end of `l` after it was asked to end (`uhr` started then): within 10 s.
    void endetBald(lauf &l, const QElapsedTimer &uhr, int status)
    {
        const bool beendet = l.beendet(30000);
        const qint64 dauer = uhr.elapsed();
        qInfo("beendet nach %lld ms", dauer);
        QVERIFY2(beendet, l.fehlerausgabe().constData());
        QVERIFY2(dauer < 10000, qPrintable(QStringLiteral("%1 ms\n").arg(dauer) + QString::fromUtf8(l.fehlerausgabe())));
        QCOMPARE(l.prozess().p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(l.prozess().p.exitCode(), status);
    }

    // The close question, answered with `taste`; the clock runs from the answer.
    bool schliessfrage(lauf &l, const QString &taste, QElapsedTimer &uhr)
    {
        if (!l.schliessen() || l.boxen().size() != 1 || !xprogramm::fokus(l.boxen().front()))
            return false;
        uhr.start();
        return xdotool({QStringLiteral("key"), taste}).ok;
    }

    // The next start in the same data folder offers every recording the journals kept: the
    // offer is answered with "Wiederherstellen", and the page then saved holds them all.
    void angeboten(int punkte)
    {
        QCOMPARE(journalpunkte(), punkte);
        auto naechster = starten({});
        QVERIFY(naechster->antworten(QStringLiteral("Return")));
        QVERIFY2(naechster->arbeitsfenster(), naechster->fehlerausgabe().constData());
        QTest::qWait(300);
        QCOMPARE(seiteLesen(naechster->speichern()).punkte, punkte);
    }

private Q_SLOTS:
    void init()
    {
        X_NOETIG();
        SENKE_NOETIG();
        ordner = std::make_unique<QTemporaryDir>();
        daten = std::make_unique<QTemporaryDir>();
        QVERIFY(ordner->isValid() && daten->isValid());
        const std::pair<const char *, QColor> bilder[] = {{"foto.png", QColor(0x30, 0x70, 0xc0)}, {"gruen.png", QColor(0x30, 0xa0, 0x50)}};
        for (const auto &[name, farbe] : bilder) {
            QImage b(800, 600, QImage::Format_RGB32);
            b.fill(farbe);
            QVERIFY(b.save(ordner->filePath(QString::fromLatin1(name))));
        }
    }

    void cleanup() { xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}); }

    // Two windows in one folder: the first's s waits for its slow converter, the second's s comes
    // 0.15 s later and is written first. The first does not replace that page: it asks, and its
    // comments go under a name of their own. Both close without a question, and nothing is lost.
    void zweiFensterUeberlappend()
    {
        auto langsam = starten({QStringLiteral("foto.png")}, langsamerKonverter(4));
        QVERIFY(langsam->arbeitsfenster());
        auto schnell = starten({QStringLiteral("gruen.png")});
        QVERIFY(schnell->arbeitsfenster());
        QTest::qWait(1200);
        QVERIFY(schnell->punkt(500, 200, 0.6));
        QVERIFY(QTest::qWaitFor([&] { return journalpunkte() == 1; }, 20000));
        QTest::qWait(1000); // its recording encoded: the quick window's s writes at once

        QVERIFY(xprogramm::fokus(langsam->fenster));
        QVERIFY(langsam->punkt(300, 300, 0.6));
        QVERIFY(langsam->taste(QStringLiteral("s")));
        QTest::qWait(150);
        QVERIFY(xprogramm::fokus(schnell->fenster));
        QVERIFY(schnell->taste(QStringLiteral("s")));
        const QString seite = ordner->filePath(QStringLiteral("feedback.html"));
        QVERIFY(QTest::qWaitFor([&] { return dateiLesen(seite).endsWith("</html>\n"); }, 10000));
        const QByteArray vomSchnellen = dateiLesen(seite);

        // The slow one asks, once its recording is encoded; "Neuer Name" is the default answer.
        const QStringList frage = langsam->boxen(20000);
        QCOMPARE(frage.size(), 1);
        QCOMPARE(dateiLesen(seite), vomSchnellen);
        QVERIFY(langsam->antworten(QStringLiteral("Return")));
        const QString neu = ordner->filePath(QStringLiteral("feedback-2.html"));
        QVERIFY(QTest::qWaitFor([&] { return dateiLesen(neu).endsWith("</html>\n"); }, 20000));
        QCOMPARE(dateiLesen(seite), vomSchnellen);
        QCOMPARE(seiteLesen(vomSchnellen).punkte, 1);
        QCOMPARE(seiteLesen(dateiLesen(neu)).punkte, 1);
        QVERIFY(seiteLesen(vomSchnellen).orte != seiteLesen(dateiLesen(neu)).orte);

        for (lauf *l : {langsam.get(), schnell.get()}) {
            QVERIFY(l->schliessen());
            QVERIFY2(l->beendet(10000), l->fehlerausgabe().constData());
        }
        QCOMPARE(journale(), QStringList());
        QVERIFY(!QFile::exists(ordner->filePath(QStringLiteral(".feedback.html.sperre"))));
    }

    // A picture replaced by a pipe before s: the save refuses it at once, naming it, and the
    // program ends within seconds of being closed, keeping the recording unless it was discarded.
    void fotoWirdPipe_data()
    {
        QTest::addColumn<ende>("wie");
        QTest::newRow("Verwerfen") << ende::verwerfen;
        QTest::newRow("SIGTERM") << ende::sigterm;
    }
    void fotoWirdPipe()
    {
        QFETCH(ende, wie);
        const auto l = mitEinemPunkt({QStringLiteral("foto.png"), QStringLiteral("gruen.png")});
        QVERIFY(l);
        const QString gruen = ordner->filePath(QStringLiteral("gruen.png"));
        QVERIFY(QFile::remove(gruen));
        QCOMPARE(::mkfifo(QFile::encodeName(gruen).constData(), 0600), 0);

        QElapsedTimer uhr;
        uhr.start();
        QVERIFY(l->taste(QStringLiteral("s")));
        QVERIFY2(l->sagt(QStringLiteral("Foto 2 (gruen.png) ist seit dem Öffnen keine gewöhnliche Datei mehr"), 10000),
                 l->fehlerausgabe().constData());
        qInfo("Meldung nach %lld ms", uhr.elapsed());
        QVERIFY(l->antworten(QStringLiteral("Return")));
        QVERIFY(!QFile::exists(ordner->filePath(QStringLiteral("feedback.html"))));

        if (wie == ende::verwerfen) {
            QVERIFY(schliessfrage(*l, QStringLiteral("alt+v"), uhr));
            endetBald(*l, uhr, 0);
            QCOMPARE(journale(), QStringList());
        } else {
            uhr.restart();
            QCOMPARE(::kill(pid_t(l->prozess().p.processId()), SIGTERM), 0);
            endetBald(*l, uhr, 128 + SIGTERM);
            // Its lock is gone with it: a start offers the journal.
            QCOMPARE(journalpunkte(), 1);
            QCOMPARE(erhalt::verwaisteJournale(daten->filePath(QStringLiteral("klangmal/wiederherstellung"))).size(), size_t(1));
        }
    }

    // The sound server stops answering with the key held (SIGSTOP): the capture ends with what
    // came before, says so, and s saves both points; closing ends the program within seconds with
    // the server still stopped. Or SIGHUP comes instead of s: the journal keeps both recordings.
    void tonserverHaengtBeimAufnehmen_data()
    {
        QTest::addColumn<ende>("wie");
        QTest::newRow("gespeichert, geschlossen") << ende::schliessen;
        QTest::newRow("SIGHUP") << ende::sighup;
    }
    void tonserverHaengtBeimAufnehmen()
    {
        QFETCH(ende, wie);
        tonserverAngehalten server;
        DIENST_NOETIG(tonserverAngehalten::prozess() > 0, QStringLiteral("Keine pid-Datei in PULSE_RUNTIME_PATH"));
        const auto l = mitEinemPunkt();
        QVERIFY(l);
        QVERIFY(l->punkt(700, 300, 0.8, false));
        QVERIFY(server.anhalten());
        QTest::qWait(1000);
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}).ok);
        QVERIFY2(l->sagt(QStringLiteral("Die Aufnahme endet vorzeitig: Das Audiosystem liefert nichts mehr"), 10000),
                 l->fehlerausgabe().constData());
        QVERIFY(QTest::qWaitFor([&] { return journalpunkte() == 2; }, 20000));

        QElapsedTimer uhr;
        if (wie == ende::schliessen) {
            uhr.start();
            const seiteninhalt s = seiteLesen(l->speichern());
            qInfo("gespeichert nach %lld ms", uhr.elapsed());
            QCOMPARE(s.punkte, 2);
            uhr.restart();
            QVERIFY(l->schliessen());
            endetBald(*l, uhr, 0);
            QCOMPARE(journale(), QStringList());
        } else {
            uhr.start();
            QCOMPARE(::kill(pid_t(l->prozess().p.processId()), SIGHUP), 0);
            endetBald(*l, uhr, 128 + SIGHUP);
            server.weiter();
            angeboten(2);
        }
    }

    // The sound server stops answering while a point plays: w on the other point does not
    // freeze the window (s still saves), the stuck playback is told, and closing ends the program
    // within seconds while the server is still stopped.
    void tonserverHaengtBeimAbspielen()
    {
        tonserverAngehalten server;
        DIENST_NOETIG(tonserverAngehalten::prozess() > 0, QStringLiteral("Keine pid-Datei in PULSE_RUNTIME_PATH"));
        auto l = starten({QStringLiteral("foto.png")});
        QVERIFY(l->arbeitsfenster());
        QTest::qWait(1200);
        QVERIFY(l->punkt(300, 300, 2.0));
        QVERIFY(l->punkt(700, 300, 0.6));
        QVERIFY(QTest::qWaitFor([&] { return journalpunkte() == 2; }, 20000));
        QVERIFY(l->taste(QStringLiteral("w"), 300, 300));
        QTest::qWait(300);
        QVERIFY(server.anhalten());
        QVERIFY(l->taste(QStringLiteral("w"), 700, 300));
        QTest::qWait(1500);
        // w on the other point again (w on the one that plays would stop it, not play anew).
        QVERIFY(l->taste(QStringLiteral("w"), 300, 300));
        QVERIFY2(l->sagt(QStringLiteral("Keine Wiedergabe: das Audiosystem antwortet nicht"), 5000), l->fehlerausgabe().constData());
        QElapsedTimer uhr;
        uhr.start();
        QCOMPARE(seiteLesen(l->speichern()).punkte, 2);
        qInfo("gespeichert nach %lld ms", uhr.elapsed());
        uhr.restart();
        QVERIFY(l->schliessen());
        endetBald(*l, uhr, 0);
        QCOMPARE(journale(), QStringList());
    }

    // SIGHUP (a closed terminal, a logout) with the key held ends the program as SIGTERM does:
    // the recording under way is kept with the finished one.
    void sighup()
    {
        const auto l = mitEinemPunkt();
        QVERIFY(l);
        QVERIFY(l->punkt(700, 300, 0.8, false));
        QElapsedTimer uhr;
        uhr.start();
        QCOMPARE(::kill(pid_t(l->prozess().p.processId()), SIGHUP), 0);
        endetBald(*l, uhr, 128 + SIGHUP);
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}).ok);
        angeboten(2);
    }
};

XTEST_MAIN(test_aussenwelt_x11)

#include "test_aussenwelt_x11.moc"
