// Never losing a comment, with the real program on the X display (scripts/dienste.sh: xvfb_starten,
// audio_starten), each run with a data folder of its own: the question when the window closes with
// unsaved points, the recovery after the program was killed, and the notice of a silent
// microphone. Tones played into the null sink during the recordings tell the recordings apart.
#include "audiotest.h"
#include "datei.h"
#include "sitzungsverwalter.h"
#include "xprogramm.h"

#include "erhalt/journal.h"
#include "journale.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>

#include <csignal>

using namespace xprogramm;

namespace {

// The journals in a data folder given to the program as XDG_DATA_HOME.
QStringList journale(const QString &daten)
{
    const QDir d(daten + QStringLiteral("/klangmal/wiederherstellung"));
    QStringList pfade;
    for (const QString &name : d.entryList({QStringLiteral("*.journal")}, QDir::Files))
        pfade << d.filePath(name);
    return pfade;
}

// The recordings of a page, in the order of its audio elements, as MP3 bytes.
std::vector<QByteArray> seitenaufnahmen(const QByteArray &seite)
{
    std::vector<QByteArray> mp3;
    static const QRegularExpression audio(QStringLiteral("<audio id=\"(\\d+)\"[^>]* src=\"(data:audio/mp3;base64,[^\"]*)\""));
    auto it = audio.globalMatch(QString::fromLatin1(seite));
    while (it.hasNext())
        mp3.push_back(audiotest::mp3AusDataUrl(it.next().captured(2).toLatin1()));
    return mp3;
}

// The horizontal positions the page writes for its points (the px lines).
std::vector<double> horizontale(const QByteArray &seite)
{
    std::vector<double> h;
    static const QRegularExpression px(QStringLiteral("px\\[\\d+\\] = Math\\.floor\\(([^ ]+) \\* t\\.width\\);"));
    auto it = px.globalMatch(QString::fromLatin1(seite));
    while (it.hasNext())
        h.push_back(it.next().captured(1).toDouble());
    return h;
}

// The colour of the notice's background over the blue photo; nothing else on the screen has it.
bool hinweisfarbe(QColor c)
{
    return std::abs(c.red() - 32) <= 8 && std::abs(c.green() - 40) <= 8 && std::abs(c.blue() - 49) <= 8;
}

enum class schliessfall { nichtsGeaendert, escapeDannReturn, verwerfen, gespeichert, tasteGehalten };
enum class sitzungsfall { speichern, verwerfen, abbrechen, ohneFrage };
enum class wiederfall { ohneArgumente, mitBildVerwerfen, nachDemSpeichern };

} // namespace

Q_DECLARE_METATYPE(schliessfall)
Q_DECLARE_METATYPE(wiederfall)
Q_DECLARE_METATYPE(sitzungsfall)

class test_erhalten_x11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner; // the working folder, with the photo
    std::unique_ptr<QTemporaryDir> daten;  // the program's data folder
    QString arbeitsfenster;
    QRect ort; // of the working window on the screen

    // Starts the program and waits for its working window, which gets the keyboard.
    std::unique_ptr<programm> starten(const QStringList &argumente)
    {
        auto p = std::make_unique<programm>(QStringLiteral(KLANGMAL_PROGRAMM), argumente, ordner->path(), daten->path());
        if (!p->gestartet || !arbeitsfensterFinden(*p))
            return nullptr;
        return p;
    }

    bool arbeitsfensterFinden(programm &p) { return xprogramm::arbeitsfensterFinden(p, arbeitsfenster, ort, 15000); }

    // A point at (x, y) of the window, left Ctrl held for `sekunden`; with a tone of `hz` played
    // into the sink meanwhile, unless hz is 0 (the sink then plays digital silence).
    bool punkt(int x, int y, double sekunden, double hz = 0, bool loslassen = true)
    {
        if (!zeigen(ort.x() + x, ort.y() + y))
            return false;
        std::unique_ptr<audiotest::einspielen> ton;
        if (hz > 0) {
            ton = std::make_unique<audiotest::einspielen>(audiotest::sinus(hz, sekunden + 1.0));
            QTest::qWait(300);
        }
        if (!xdotool({QStringLiteral("keydown"), QStringLiteral("Control_L")}).ok)
            return false;
        QTest::qWait(int(sekunden * 1000));
        return !loslassen || xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}).ok;
    }

    // Presses s over the window and waits for the page.
    QByteArray speichern()
    {
        const QString seite = ordner->filePath(QStringLiteral("feedback.html"));
        QFile::remove(seite);
        if (!xdotool({QStringLiteral("key"), QStringLiteral("s")}).ok)
            return {};
        QByteArray text;
        (void)QTest::qWaitFor([&] { return (text = lesen(seite)).endsWith("</html>\n"); }, 30000);
        return text;
    }

private Q_SLOTS:
    void init()
    {
        X_NOETIG();
        SENKE_NOETIG();
        QVERIFY(ordnerAnlegen(ordner, daten));
    }

    void cleanup()
    {
        // A test that failed during a hold must not leave Ctrl down on the shared display.
        xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")});
    }

    // Closing the window as a window manager closes it.
    void schliessen_data()
    {
        QTest::addColumn<schliessfall>("fall");
        QTest::newRow("nichts geändert: keine Frage") << schliessfall::nichtsGeaendert;
        QTest::newRow("Escape behält das Fenster, Return speichert") << schliessfall::escapeDannReturn;
        QTest::newRow("Verwerfen (Alt+V)") << schliessfall::verwerfen;
        QTest::newRow("nach s gespeichert: keine Frage") << schliessfall::gespeichert;
        QTest::newRow("Taste noch gehalten: ihre Aufnahme zählt") << schliessfall::tasteGehalten;
    }
    void schliessen()
    {
        QFETCH(schliessfall, fall);
        auto p = starten({QStringLiteral("foto.png")});
        QVERIFY(p);
        QTest::qWait(1200); // past the width watcher's first look
        const QString seite = ordner->filePath(QStringLiteral("feedback.html"));
        int punkte = 0;
        if (fall != schliessfall::nichtsGeaendert) {
            QVERIFY(punkt(400, 300, 0.8, 0, fall != schliessfall::tasteGehalten));
            punkte = 1;
        }
        if (fall == schliessfall::gespeichert) {
            QVERIFY(speichern().contains("<audio id=\"0\""));
            QTest::qWait(300);
        }

        QVERIFY(xprogramm::schliessen(arbeitsfenster));
        const bool fragt = fall == schliessfall::escapeDannReturn || fall == schliessfall::verwerfen || fall == schliessfall::tasteGehalten;
        if (!fragt) {
            QVERIFY2(p->p.waitForFinished(10000), p->fehlerausgabe().constData());
            QCOMPARE(p->p.exitCode(), 0);
            QVERIFY(journale(daten->path()).isEmpty());
            return;
        }

        // The question: a second window of the program, over the working window.
        QString frage = p->anderesFenster(arbeitsfenster);
        QVERIFY2(!frage.isEmpty(), p->fehlerausgabe().constData());
        QVERIFY(geometrie(frage).width() < ort.width());
        QVERIFY(fokus(frage));
        // Ctrl+Return would not answer: the held key goes up, over the box.
        if (fall == schliessfall::tasteGehalten)
            QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}).ok);
        if (fall == schliessfall::escapeDannReturn) {
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}).ok);
            QVERIFY(p->fensterZahl(1));
            QTest::qWait(500);
            QCOMPARE(p->p.state(), QProcess::Running);
            QCOMPARE(p->fenster(), QStringList{arbeitsfenster});
            QVERIFY(!QFile::exists(seite));
            // Asked again, the same question.
            QVERIFY(xprogramm::schliessen(arbeitsfenster));
            frage = p->anderesFenster(arbeitsfenster);
            QVERIFY(!frage.isEmpty());
            QVERIFY(fokus(frage));
        }
        if (fall == schliessfall::verwerfen)
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt+v")}).ok);
        else
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}).ok);

        QVERIFY2(p->p.waitForFinished(30000), p->fehlerausgabe().constData());
        QCOMPARE(p->p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->p.exitCode(), 0);
        if (fall == schliessfall::verwerfen) {
            QVERIFY(!QFile::exists(seite));
        } else {
            const QByteArray text = lesen(seite);
            QVERIFY(text.endsWith("</html>\n"));
            QCOMPARE(int(seitenaufnahmen(text).size()), punkte);
            QVERIFY(!seitenaufnahmen(text).front().isEmpty());
        }
        // Saved or discarded: nothing left to offer at the next start.
        QVERIFY2(journale(daten->path()).isEmpty(), qPrintable(journale(daten->path()).join(u' ')));
    }

    // The desktop session ends (a logout) with a point unsaved: where the session manager allows
    // it, the same question, and the manager hears the answer; where it does not, the journal
    // keeps the work.
    void sitzungsende_data()
    {
        QTest::addColumn<sitzungsfall>("fall");
        QTest::newRow("Speichern (Return)") << sitzungsfall::speichern;
        QTest::newRow("Verwerfen (Alt+V)") << sitzungsfall::verwerfen;
        QTest::newRow("Abbrechen (Escape) hält die Abmeldung auf") << sitzungsfall::abbrechen;
        QTest::newRow("keine Frage erlaubt: das Journal bleibt") << sitzungsfall::ohneFrage;
    }
    void sitzungsende()
    {
        QFETCH(sitzungsfall, fall);
        sitzungsverwalter verwalter;
        QVERIFY(!verwalter.adresse().isEmpty());
        QProcessEnvironment umgebung;
        umgebung.insert(QStringLiteral("SESSION_MANAGER"), verwalter.adresse());
        programm p(QStringLiteral(KLANGMAL_PROGRAMM), {QStringLiteral("foto.png")}, ordner->path(), daten->path(), umgebung);
        QVERIFY(p.gestartet);
        QVERIFY(arbeitsfensterFinden(p));
        QVERIFY2(QTest::qWaitFor([&] { return verwalter.angemeldet(); }, 10000), "Klangmal meldet sich nicht beim Sitzungsverwalter an");
        QTest::qWait(1200);
        QVERIFY(punkt(400, 300, 0.8));
        QVERIFY(QTest::qWaitFor([&] { return journale(daten->path()).size() == 1; }, 20000));
        const QString seite = ordner->filePath(QStringLiteral("feedback.html"));

        verwalter.abmelden(fall != sitzungsfall::ohneFrage);
        if (fall == sitzungsfall::ohneFrage) {
            QVERIFY2(QTest::qWaitFor([&] { return verwalter.gesichert >= 0; }, 10000), p.fehlerausgabe().constData());
            QVERIFY(!verwalter.interaktionErbeten);
            QCOMPARE(p.fenster(), QStringList{arbeitsfenster});
        } else {
            QVERIFY2(QTest::qWaitFor([&] { return verwalter.interaktionErbeten; }, 10000), p.fehlerausgabe().constData());
            const QString frage = p.anderesFenster(arbeitsfenster);
            QVERIFY(!frage.isEmpty());
            QVERIFY(geometrie(frage).width() < ort.width());
            QVERIFY(fokus(frage));
            const QString taste = fall == sitzungsfall::speichern ? QStringLiteral("Return")
                                  : fall == sitzungsfall::verwerfen ? QStringLiteral("alt+v")
                                                                     : QStringLiteral("Escape");
            QVERIFY(xdotool({QStringLiteral("key"), taste}).ok);
            QVERIFY2(QTest::qWaitFor([&] { return verwalter.interaktionFertig && verwalter.gesichert >= 0; }, 30000),
                     p.fehlerausgabe().constData());
            QCOMPARE(verwalter.abmeldungAbgebrochen, fall == sitzungsfall::abbrechen);
        }
        QCOMPARE(verwalter.gesichert, fall == sitzungsfall::abbrechen ? 0 : 1);
        QCOMPARE(QFile::exists(seite), fall == sitzungsfall::speichern);
        if (fall == sitzungsfall::speichern)
            QCOMPARE(int(seitenaufnahmen(lesen(seite)).size()), 1);

        if (fall == sitzungsfall::abbrechen) {
            // The logout stopped: the window stays with its point, the journal with it.
            QTest::qWait(500);
            QCOMPARE(p.p.state(), QProcess::Running);
            QCOMPARE(p.fenster(), QStringList{arbeitsfenster});
            QCOMPARE(journale(daten->path()).size(), 1);
            return;
        }
        // The session goes on ending: the program ends, and only unsaved work leaves a journal.
        verwalter.sterben();
        QVERIFY2(p.p.waitForFinished(10000), p.fehlerausgabe().constData());
        QCOMPARE(p.p.exitStatus(), QProcess::NormalExit);
        const QStringList j = journale(daten->path());
        if (fall == sitzungsfall::ohneFrage) {
            QCOMPARE(j.size(), 1);
            QCOMPARE(int(journalOderLeer(j.front()).punkte.size()), 1);
        } else {
            QVERIFY2(j.isEmpty(), qPrintable(j.join(u' ')));
        }
    }

    // Three recordings finish, a fourth key is still held when the program is killed. The next
    // start asks first, whatever its arguments.
    void wiederherstellen_data()
    {
        QTest::addColumn<wiederfall>("fall");
        QTest::newRow("ohne Argumente, Wiederherstellen") << wiederfall::ohneArgumente;
        QTest::newRow("mit dem Bild, Verwerfen") << wiederfall::mitBildVerwerfen;
        QTest::newRow("s nach dem ersten Punkt: die Seite und was danach kam") << wiederfall::nachDemSpeichern;
    }
    void wiederherstellen()
    {
        QFETCH(wiederfall, fall);
        const double toene[] = {440, 660, 990};
        {
            auto p = starten({QStringLiteral("foto.png")});
            QVERIFY(p);
            QTest::qWait(1200);
            for (int i = 0; i < 3; ++i) {
                QVERIFY(punkt(200 + 250 * i, 300, 1.2, toene[i]));
                if (i == 0 && fall == wiederfall::nachDemSpeichern)
                    QVERIFY(speichern().contains("<audio id=\"0\""));
            }
            // Every finished recording reaches the journal on the disk (after s, on top of the page).
            QVERIFY2(QTest::qWaitFor([&] {
                const QStringList j = journale(daten->path());
                if (j.size() != 1)
                    return false;
                const erhalt::journalinhalt i = journalOderLeer(j.front());
                return i.quellen.size() == 1 && int(i.punkte.size()) + i.quellen[0].punkte == 3;
            }, 20000), p->fehlerausgabe().constData());
            QVERIFY(punkt(950, 300, 0.5, 0, false));
            QCOMPARE(::kill(pid_t(p->p.processId()), SIGKILL), 0);
            QVERIFY(p->p.waitForFinished(5000));
            QCOMPARE(p->p.exitStatus(), QProcess::CrashExit);
            QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}).ok);
        }

        const QStringList argumente = fall == wiederfall::mitBildVerwerfen ? QStringList{QStringLiteral("foto.png")} : QStringList();
        programm zwei(QStringLiteral(KLANGMAL_PROGRAMM), argumente, ordner->path(), daten->path());
        QVERIFY(zwei.gestartet);
        // The question comes before any other window: one small box.
        QVERIFY2(zwei.fensterZahl(1), zwei.fehlerausgabe().constData());
        QTest::qWait(300);
        const QStringList nurFrage = zwei.fenster();
        QCOMPARE(nurFrage.size(), 1);
        QVERIFY(geometrie(nurFrage.front()).width() < 1000);
        QVERIFY(fokus(nurFrage.front()));
        // Escape decides nothing: the box stays.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}).ok);
        QTest::qWait(500);
        QCOMPARE(zwei.fenster(), nurFrage);
        QVERIFY(xdotool({QStringLiteral("key"), fall == wiederfall::mitBildVerwerfen ? QStringLiteral("alt+v") : QStringLiteral("Return")}).ok);

        QVERIFY(arbeitsfensterFinden(zwei));
        QCOMPARE(zwei.fenster().size(), 1); // no message: nothing was lost
        QVERIFY(zeigen(ort.x() + 100, ort.y() + 100));
        const QByteArray seite = speichern();
        QVERIFY2(seite.endsWith("</html>\n"), zwei.fehlerausgabe().constData());
        const std::vector<QByteArray> mp3 = seitenaufnahmen(seite);
        if (fall == wiederfall::mitBildVerwerfen) {
            QCOMPARE(int(mp3.size()), 0);
            QCOMPARE(seite.count("foto[0].src"), 1);
            QCOMPARE(seite.count(".src = \"data:image"), 1);
        } else {
            // The three points, on their spots, each with its own recording.
            QCOMPARE(int(mp3.size()), 3);
            QCOMPARE(horizontale(seite), (std::vector<double>{200.0 / 1344, 450.0 / 1344, 700.0 / 1344}));
            for (int i = 0; i < 3; ++i) {
                const double f = audiotest::frequenz(audiotest::mp3Dekodieren(mp3[std::size_t(i)]));
                QVERIFY2(std::abs(f - toene[i]) < toene[i] * 0.03,
                         qPrintable(QStringLiteral("Punkt %1: %2 Hz statt %3 Hz").arg(i).arg(f).arg(toene[i])));
            }
        }
        // Saved now: closing asks nothing, and no journal is left.
        QTest::qWait(300);
        QVERIFY(xprogramm::schliessen(arbeitsfenster));
        QVERIFY2(zwei.p.waitForFinished(10000), zwei.fehlerausgabe().constData());
        QCOMPARE(zwei.p.exitCode(), 0);
        QVERIFY2(journale(daten->path()).isEmpty(), qPrintable(journale(daten->path()).join(u' ')));
    }

    // Two sessions at once keep separate journals: both killed, the next start restores both,
    // one after the other, in one window.
    void zweiFenster()
    {
        QImage gruen(600, 800, QImage::Format_RGB32);
        gruen.fill(QColor(0x30, 0xa0, 0x50));
        QVERIFY(gruen.save(ordner->filePath(QStringLiteral("gruen.png"))));
        std::unique_ptr<programm> erstes = starten({QStringLiteral("foto.png")});
        QVERIFY(erstes);
        QTest::qWait(1200);
        QVERIFY(punkt(300, 300, 1.0, 440));
        std::unique_ptr<programm> zweites = starten({QStringLiteral("gruen.png")});
        QVERIFY(zweites);
        QTest::qWait(1200);
        QVERIFY(punkt(500, 200, 1.0, 880));
        QStringList j;
        QVERIFY2(QTest::qWaitFor([&] {
            j = journale(daten->path());
            return j.size() == 2 && journalOderLeer(j[0]).punkte.size() == 1 && journalOderLeer(j[1]).punkte.size() == 1;
        }, 20000), qPrintable([&]() -> QString {
            QString t = QStringLiteral("Prozesse %1 und %2:").arg(erstes->pid(), zweites->pid());
            for (const QString &pfad : j)
                t += QStringLiteral(" %1 mit %2 Punkten,").arg(pfad).arg(journalOderLeer(pfad).punkte.size());
            return t + u'\n' + QString::fromLocal8Bit(erstes->fehlerausgabe() + zweites->fehlerausgabe());
        }()));
        for (programm *p : {erstes.get(), zweites.get()}) {
            QCOMPARE(::kill(pid_t(p->p.processId()), SIGKILL), 0);
            QVERIFY(p->p.waitForFinished(5000));
        }

        programm drittes(QStringLiteral(KLANGMAL_PROGRAMM), {}, ordner->path(), daten->path());
        QVERIFY(drittes.fensterZahl(1));
        QVERIFY(fokus(drittes.fenster().front()));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}).ok);
        QVERIFY(arbeitsfensterFinden(drittes));
        QVERIFY(zeigen(ort.x() + 100, ort.y() + 100));
        const QByteArray seite = speichern();
        QCOMPARE(seite.count(".src = \"data:image/png"), 2);
        const std::vector<QByteArray> mp3 = seitenaufnahmen(seite);
        QCOMPARE(int(mp3.size()), 2);
        std::vector<double> hz;
        for (const QByteArray &m : mp3)
            hz.push_back(audiotest::frequenz(audiotest::mp3Dekodieren(m)));
        std::sort(hz.begin(), hz.end());
        QVERIFY2(std::abs(hz[0] - 440) < 15 && std::abs(hz[1] - 880) < 25, qPrintable(QStringLiteral("%1 Hz, %2 Hz").arg(hz[0]).arg(hz[1])));
        // Each point on its own photo: the page's y lines name photo 0 for one and photo 1 for the other.
        QCOMPARE(seite.count(" * fh[0] + 0);"), 1);
        QCOMPARE(seite.count(" * fh[1] + fh[0] + 1);"), 1);
        QTest::qWait(300);
        QVERIFY(xprogramm::schliessen(arbeitsfenster));
        QVERIFY(drittes.p.waitForFinished(10000));
        QVERIFY(journale(daten->path()).isEmpty());
    }

    // The sink plays digital silence: the recording is silent, and the window says so for a few
    // seconds without taking a key; the point stays.
    void stummesMikrofon()
    {
        auto p = starten({QStringLiteral("foto.png")});
        QVERIFY(p);
        QTest::qWait(1200);
        QScreen *schirm = QGuiApplication::primaryScreen();
        const auto band = [&] { return schirm->grabWindow(0, ort.x(), ort.y(), ort.width(), ort.height()).toImage(); };
        // Pixels of the notice's background in rows [von, bis).
        const auto dunkel = [](const QImage &b, int von, int bis) {
            int n = 0;
            for (int y = std::max(0, von); y < std::min(b.height(), bis); ++y)
                for (int x = 0; x < b.width(); x += 4)
                    n += hinweisfarbe(b.pixelColor(x, y));
            return n;
        };
        QVERIFY(dunkel(band(), 0, ort.height()) == 0);

        QVERIFY(punkt(400, 300, 1.0));
        QImage mitHinweis;
        QVERIFY2(QTest::qWaitFor([&] { mitHinweis = band(); return dunkel(mitHinweis, ort.height() - 120, ort.height()) > 200; }, 10000),
                 p->fehlerausgabe().constData());
        // The point it is about stays uncovered and in its colour.
        QCOMPARE(mitHinweis.pixelColor(400, 300), QColor(0xa0, 0, 0));

        // Keys act while it shows: a point placed near the bottom sends it to the top edge.
        QVERIFY(punkt(700, ort.height() - 60, 0.5));
        QVERIFY(QTest::qWaitFor([&] { return dunkel(band(), 0, 120) > 200; }, 3000));
        QCOMPARE(band().pixelColor(700, ort.height() - 60), QColor(0xa0, 0, 0));

        // It goes by itself, and both points are there to be saved.
        QVERIFY(QTest::qWaitFor([&] { return dunkel(band(), 0, ort.height()) == 0; }, 12000));
        QCOMPARE(int(seitenaufnahmen(speichern()).size()), 2);
        QTest::qWait(300);
        QVERIFY(xprogramm::schliessen(arbeitsfenster));
        QVERIFY(p->p.waitForFinished(10000));
    }
};

XTEST_MAIN(test_erhalten_x11)

#include "test_erhalten_x11.moc"
