// A day of bad luck, with the real program on the X display: round after round it is killed with
// SIGKILL at a random moment (a key held, just after a release, during s, with the close question
// open, idle, just after e, Strg+Z or Strg+Y), started again the way a user would (the same words, no words, or the page), the
// work restored, saved with s and counted. Nothing whose key was released before the kill may be
// missing, and nothing may come twice. Prints its figures; KLANGMAL_RUNDEN sets the number of
// rounds (20 by default), KLANGMAL_SAAT the seed of the random moments.
#include "xsitzung.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLockFile>
#include <QRandomGenerator>

#include <map>
#include <optional>
#include <random>

using namespace xsitzung;

namespace {

enum class moment { tasteGehalten, nachLoslassen, waehrendSpeichern, frageOffen, ruhig };

const char *name(moment m)
{
    switch (m) {
    case moment::tasteGehalten: return "Taste gehalten";
    case moment::nachLoslassen: return "kurz nach dem Loslassen";
    case moment::waehrendSpeichern: return "während s";
    case moment::frageOffen: return "Frage offen";
    case moment::ruhig: return "ruhig";
    }
    return "";
}

using ort = std::pair<int, int>;

} // namespace

class test_killschleife_x11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killschleife()
    {
        X_NOETIG();
        SENKE_NOETIG();
        QTemporaryDir ordner, daten, tmp;
        QVERIFY(ordner.isValid() && daten.isValid() && tmp.isValid());
        for (const auto &[datei, farbe] : {std::pair{"eins.png", QColor(0x30, 0x70, 0xc0)}, std::pair{"zwei.jpg", QColor(0x40, 0x90, 0x40)}}) {
            QImage b(1600, 1200, QImage::Format_RGB32);
            b.fill(farbe);
            for (int y = 0; y < b.height(); y += 7)
                b.setPixelColor((y * 13) % b.width(), y, Qt::white);
            QVERIFY(b.save(ordner.filePath(QString::fromLatin1(datei))));
        }
        const QStringList bilder{QStringLiteral("eins.png"), QStringLiteral("zwei.jpg")};
        const int runden = qEnvironmentVariableIsSet("KLANGMAL_RUNDEN") ? qEnvironmentVariableIntValue("KLANGMAL_RUNDEN") : 20;
        const quint32 saat = qEnvironmentVariableIsSet("KLANGMAL_SAAT") ? quint32(qEnvironmentVariableIntValue("KLANGMAL_SAAT")) : 20;
        QRandomGenerator zufall(saat);

        // Free spots on photo 0 within the first screen, far enough apart for a new point each.
        std::vector<ort> frei;
        for (int y = 80; y <= 640; y += 80)
            for (int x = 80; x <= 1280; x += 80)
                frei.push_back({x, y});
        std::shuffle(frei.begin(), frei.end(), std::mt19937(saat));

        std::set<ort> erwartet;       // every point that must come back
        std::set<ort> entfernt;       // removed with e: may come back after a kill right after it
        std::map<QString, int> zahl;  // the figures
        std::map<ort, int> kurz;      // released just before the last kill: ms from release to kill
        std::vector<int> kurzZeiten;
        QStringList protokoll;
        int wiederherstellzeitMax = 0;

        const QDir journale(daten.filePath(QStringLiteral("klangmal/wiederherstellung")));
        const auto journalZahl = [&] { return journale.entryList({QStringLiteral("*.journal")}, QDir::Files).size(); };

        // One start: its words, the restore question if there is one, the working window, then s
        // and the count of what came back.
        const auto starten = [&](int runde, QStringList woerter) -> std::unique_ptr<lauf> {
            auto l = std::make_unique<lauf>(woerter, ordner.path(), daten.path(), tmp.path());
            if (!l->gestartet())
                return nullptr;
            QElapsedTimer uhr;
            uhr.start();
            if (woerter.isEmpty()) {
                // A journal whose work was all saved before the kill offers nothing: the program
                // drops it and, without words, shows its instructions. The user then opens the
                // page (or the photos, when nothing was ever saved).
                QString anleitung;
                (void)QTest::qWaitFor([&] {
                    const QStringList f = l->prozess().fenster();
                    if (f.size() == 1 && journalZahl() == 0 && xprogramm::geometrie(f.front()).size() == QSize(640, 480))
                        anleitung = f.front();
                    return !anleitung.isEmpty() || !f.isEmpty();
                }, 20000);
                if (!anleitung.isEmpty()) {
                    ++zahl[QStringLiteral("Anleitung statt Wiederherstellung (alles gespeichert)")];
                    if (!xprogramm::schliessen(anleitung) || !l->beendet())
                        return nullptr;
                    woerter = QFile::exists(ordner.filePath(QStringLiteral("feedback.html"))) ? QStringList{QStringLiteral("feedback.html")} : bilder;
                    l = std::make_unique<lauf>(woerter, ordner.path(), daten.path(), tmp.path());
                    if (!l->gestartet())
                        return nullptr;
                    uhr.restart();
                }
            }
            // Before the working window: the restore question when a journal was left, and the
            // start's messages (a photo gone, a damaged page), which also go to stderr.
            const int fragenVorher = zahl[QStringLiteral("Fragen")];
            qsizetype gemeldet = 0;
            for (int box = 0; box < 4; ++box) {
                QString klein;
                bool arbeit = false;
                const bool da = QTest::qWaitFor([&] {
                    for (const QString &f : l->prozess().fenster()) {
                        if (xprogramm::geometrie(f).width() >= 1000)
                            arbeit = true;
                        else
                            klein = f;
                    }
                    return arbeit || !klein.isEmpty();
                }, 20000);
                if (!da || arbeit)
                    break;
                QTest::qWait(200);
                const QString aus = QString::fromUtf8(l->fehlerausgabe());
                const qsizetype zeilen = aus.count(QStringLiteral("Klangmal: "));
                if (zeilen > gemeldet) {
                    ++zahl[QStringLiteral("Meldungen")];
                    protokoll << QStringLiteral("Runde %1: Meldung: %2").arg(runde).arg(aus.trimmed());
                } else {
                    ++zahl[QStringLiteral("Fragen")];
                }
                gemeldet = zeilen;
                if (!xprogramm::fokus(klein) || !xdotool({QStringLiteral("key"), QStringLiteral("Return")}).ok)
                    return nullptr;
                QTest::qWait(300);
            }
            if (!l->arbeitsfenster())
                return nullptr;
            wiederherstellzeitMax = std::max(wiederherstellzeitMax, int(uhr.elapsed()));
            // A message over the working window (the journal cannot be written, say): noted, and closed.
            QTest::qWait(300);
            if (l->prozess().fenster().size() > 1) {
                ++zahl[QStringLiteral("Meldungen")];
                protokoll << QStringLiteral("Runde %1: Meldung im Fenster: %2").arg(runde).arg(QString::fromUtf8(l->fehlerausgabe()).trimmed());
                if (!l->antworten(QStringLiteral("Return")) || !xprogramm::fokus(l->fenster))
                    return nullptr;
            }
            // The pictures opened anew after all was saved: nothing was restored, and the page
            // holds comments this window lacks. s must ask before it replaces that page; the user
            // cancels and opens the page instead.
            const QString seitenpfad = ordner.filePath(QStringLiteral("feedback.html"));
            if (woerter == bilder && zahl[QStringLiteral("Fragen")] == fragenVorher && !erwartet.empty() && QFile::exists(seitenpfad)) {
                const QByteArray vorher = dateiLesen(seitenpfad);
                if (!l->taste(QStringLiteral("s")))
                    return nullptr;
                if (l->boxen(15000).size() != 1 || !l->antworten(QStringLiteral("Escape"))) {
                    ++zahl[QStringLiteral("Seite ohne Frage ersetzt")];
                    protokoll << QStringLiteral("Runde %1: s fragte nicht, bevor es die Seite ersetzte").arg(runde);
                    return nullptr;
                }
                ++zahl[QStringLiteral("Fragen vor dem Ersetzen")];
                QTest::qWait(500);
                if (dateiLesen(seitenpfad) != vorher) {
                    ++zahl[QStringLiteral("Seite ohne Frage ersetzt")];
                    protokoll << QStringLiteral("Runde %1: die Seite wurde trotz Abbrechen ersetzt").arg(runde);
                }
                if (!l->schliessen() || !l->beendet())
                    return nullptr;
                woerter = QStringList{QStringLiteral("feedback.html")};
                l = std::make_unique<lauf>(woerter, ordner.path(), daten.path(), tmp.path());
                if (!l->gestartet() || !l->arbeitsfenster())
                    return nullptr;
            }
            const QByteArray seite = l->speichern();
            if (seite.isEmpty()) {
                protokoll << QStringLiteral("Runde %1: keine Seite: %2").arg(runde).arg(QString::fromUtf8(l->fehlerausgabe()));
                return nullptr;
            }
            const seiteninhalt s = seiteLesen(seite);
            if (s.fotos != 2) {
                zahl[QStringLiteral("Fotos zu viel")] += s.fotos - 2;
                protokoll << QStringLiteral("Runde %1: %2 Fotos statt 2 (Wörter: %3)").arg(runde).arg(s.fotos).arg(woerter.join(u' '));
            }
            std::set<ort> da;
            for (const ort &o : s.orte) {
                if (!da.insert(o).second)
                    ++zahl[QStringLiteral("doppelt")];
            }
            for (const ort &o : erwartet)
                if (!da.count(o)) {
                    const auto k = kurz.find(o);
                    ++zahl[k != kurz.end() ? QStringLiteral("verloren, kurz vor dem Kill losgelassen") : QStringLiteral("verloren")];
                    protokoll << QStringLiteral("Runde %1: Punkt (%2, %3) fehlt").arg(runde).arg(o.first).arg(o.second)
                                     + (k != kurz.end() ? QStringLiteral(" (%1 ms vor dem Kill losgelassen)").arg(k->second) : QString());
                }
            kurz.clear();
            for (const ort &o : da)
                if (!erwartet.count(o)) {
                    if (entfernt.count(o)) {
                        ++zahl[QStringLiteral("Entfernte zurück")];
                        entfernt.erase(o);
                    } else {
                        ++zahl[QStringLiteral("unerwartet")];
                        protokoll << QStringLiteral("Runde %1: unerwarteter Punkt (%2, %3)").arg(runde).arg(o.first).arg(o.second);
                    }
                }
            zahl[QStringLiteral("gezählt")] += int(erwartet.size());
            erwartet = da; // each loss is counted once
            return l;
        };

        // The left-overs of sessions that are gone: photo stores in the temporary folder, locks
        // without a journal in the data folder.
        const auto reste = [&](qint64 laufend) {
            // The running session's own store is no left-over.
            int fotos = 0;
            for (const QString &name : QDir(tmp.path()).entryList({QStringLiteral("klangmal-fotos-*")}, QDir::Dirs)) {
                qint64 pid = 0;
                QString rechner, programm;
                const QLockFile s(QDir(tmp.filePath(name)).filePath(QStringLiteral("sperre")));
                fotos += s.getLockInfo(&pid, &rechner, &programm) && pid == laufend ? 0 : 1;
            }
            const QDir j(daten.filePath(QStringLiteral("klangmal/wiederherstellung")));
            int sperren = 0;
            for (const QString &s : j.entryList({QStringLiteral("*.lock")}, QDir::Files))
                sperren += QFile::exists(j.filePath(s.chopped(5) + QStringLiteral(".journal"))) ? 0 : 1;
            return std::pair{fotos, sperren};
        };

        QStringList woerter = bilder;
        for (int runde = 0; runde <= runden; ++runde) {
            // Without words and without a journal the instruction window would open.
            if (woerter.isEmpty() && journalZahl() == 0)
                woerter = bilder;
            std::unique_ptr<lauf> l = starten(runde, woerter);
            QVERIFY2(l, qPrintable(protokoll.join(u'\n')));
            const auto [fotoReste, sperrReste] = reste(l->prozess().p.processId());
            zahl[QStringLiteral("Fotoablagen übrig (Summe)")] += fotoReste;
            zahl[QStringLiteral("Sperren übrig (Summe)")] += sperrReste;
            if (runde == runden) {
                QTest::qWait(300);
                QVERIFY(l->schliessen());
                QVERIFY2(l->beendet(), l->fehlerausgabe().constData());
                break;
            }

            // Work: one to three points, sometimes one removed, sometimes saved.
            const int neue = 1 + int(zufall.bounded(3));
            for (int i = 0; i < neue && !frei.empty(); ++i) {
                const ort o = frei.back();
                frei.pop_back();
                QVERIFY(l->punkt(o.first, o.second, 0.2 + zufall.bounded(0.6)));
                erwartet.insert(o);
                ++zahl[QStringLiteral("aufgenommen")];
                QTest::qWait(int(zufall.bounded(400)));
            }
            if (!erwartet.empty() && zufall.bounded(3) == 0) {
                auto it = erwartet.begin();
                std::advance(it, zufall.bounded(int(erwartet.size())));
                const ort weg = *it;
                QVERIFY(l->taste(QStringLiteral("e"), weg.first, weg.second));
                entfernt.insert(weg);
                erwartet.erase(it);
                ++zahl[QStringLiteral("entfernt")];
                // Taken back with Strg+Z (Strg pressed over a free spot), sometimes removed again with Strg+Y.
                if (zufall.bounded(2) == 0 && !frei.empty()) {
                    QVERIFY(l->taste(QStringLiteral("ctrl+z"), frei.back().first, frei.back().second));
                    entfernt.erase(weg);
                    erwartet.insert(weg);
                    ++zahl[QStringLiteral("rückgängig")];
                    if (zufall.bounded(2) == 0) {
                        QVERIFY(l->taste(QStringLiteral("ctrl+y"), frei.back().first, frei.back().second));
                        erwartet.erase(weg);
                        entfernt.insert(weg);
                        ++zahl[QStringLiteral("wiederholt")];
                    }
                }
            }
            if (zufall.bounded(4) == 0)
                QVERIFY(!l->speichern().isEmpty());

            // The kill.
            const moment m = moment(zufall.bounded(5));
            QElapsedTimer losgelassen;
            std::optional<ort> kurzOrt;
            ++zahl[QStringLiteral("Moment: ") + QString::fromUtf8(name(m))];
            switch (m) {
            case moment::tasteGehalten: {
                const ort o = frei.back();
                frei.pop_back();
                QVERIFY(l->punkt(o.first, o.second, 0.2 + zufall.bounded(0.5), false));
                break;
            }
            case moment::nachLoslassen: {
                const ort o = frei.back();
                frei.pop_back();
                QVERIFY(l->punkt(o.first, o.second, 0.2 + zufall.bounded(0.5)));
                losgelassen.start();
                erwartet.insert(o);
                kurzOrt = o;
                ++zahl[QStringLiteral("aufgenommen")];
                QTest::qWait(int(zufall.bounded(600)));
                break;
            }
            case moment::waehrendSpeichern:
                QVERIFY(l->taste(QStringLiteral("s")));
                QTest::qWait(int(zufall.bounded(400)));
                break;
            case moment::frageOffen:
                QTest::qWait(300);
                QVERIFY(l->schliessen());
                (void)l->boxen(5000);
                QTest::qWait(int(zufall.bounded(500)));
                break;
            case moment::ruhig:
                QTest::qWait(int(zufall.bounded(1000)));
                break;
            }
            if (l->prozess().p.state() != QProcess::NotRunning) {
                if (kurzOrt) {
                    kurz[*kurzOrt] = int(losgelassen.elapsed());
                    kurzZeiten.push_back(int(losgelassen.elapsed()));
                }
                QVERIFY(l->toeten());
                ++zahl[QStringLiteral("Kills")];
            } else {
                ++zahl[QStringLiteral("ohne Frage beendet")];
            }

            // Started again the way a user would: the same words, none, or the page.
            switch (zufall.bounded(3)) {
            case 0: woerter = bilder; break;
            case 1: woerter = {}; break;
            case 2: woerter = QFile::exists(ordner.filePath(QStringLiteral("feedback.html"))) ? QStringList{QStringLiteral("feedback.html")} : bilder; break;
            }
        }

        QString figuren = QStringLiteral("Killschleife, Saat %1, %2 Runden:").arg(saat).arg(runden);
        for (const auto &[was, n] : zahl)
            figuren += QStringLiteral("\n  %1: %2").arg(was).arg(n);
        std::sort(kurzZeiten.begin(), kurzZeiten.end());
        figuren += QStringLiteral("\n  Kills kurz nach dem Loslassen: %1, %2 bis %3 ms danach")
                       .arg(kurzZeiten.size()).arg(kurzZeiten.empty() ? 0 : kurzZeiten.front()).arg(kurzZeiten.empty() ? 0 : kurzZeiten.back());
        figuren += QStringLiteral("\n  längster Start bis zum Arbeitsfenster: %1 ms").arg(wiederherstellzeitMax);
        qInfo().noquote() << figuren << '\n' << protokoll.join(u'\n');
        QCOMPARE(zahl[QStringLiteral("verloren")], 0);
        QCOMPARE(zahl[QStringLiteral("verloren, kurz vor dem Kill losgelassen")], 0);
        QCOMPARE(zahl[QStringLiteral("doppelt")], 0);
        QCOMPARE(zahl[QStringLiteral("unerwartet")], 0);
        QCOMPARE(zahl[QStringLiteral("Fotos zu viel")], 0);
        QCOMPARE(zahl[QStringLiteral("Seite ohne Frage ersetzt")], 0);
        QCOMPARE(zahl[QStringLiteral("Fotoablagen übrig (Summe)")], 0);
    }
};

XTEST_MAIN(test_killschleife_x11)

#include "test_killschleife_x11.moc"
