// Working on with a saved page, with the real program on the X display (scripts/dienste.sh:
// xvfb_starten, audio_starten) and a data folder of its own per run: a page written by a real
// session opens again and, saved without changes, is the same file; after a point removed and one
// added it is what a session of the same photos and points writes; w plays a restored point's
// recording into the sink; damaged, cut and crafted pages give their message and no crash.
#include "audiotest.h"
#include "datei.h"
#include "xprogramm.h"

#include "ablauf/speichern.h"
#include "bild/fotoladen.h"
#include "modell/punkteliste.h"
#include "seite/fotoformat.h"
#include "seite/seitenleser.h"
#include "ton/konverter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScreen>

using namespace xprogramm;
using namespace std::chrono_literals;

namespace {

// The loud stretch of what the sink's monitor heard, or nothing.
std::vector<qint16> lauterTeil(const std::vector<qint16> &s)
{
    const auto laut = [](qint16 v) { return std::abs(int(v)) > 1000; };
    const auto von = std::find_if(s.begin(), s.end(), laut);
    if (von == s.end())
        return {};
    const auto bis = std::find_if(s.rbegin(), s.rend(), laut).base();
    return {von, bis};
}

} // namespace

class test_weiterarbeiten_x11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner; // the working folder, with the photos
    std::unique_ptr<QTemporaryDir> daten;  // the program's data folder
    QString arbeitsfenster;
    QRect ort;

    std::unique_ptr<programm> starten(const QStringList &argumente)
    {
        auto p = std::make_unique<programm>(QStringLiteral(KLANGMAL_PROGRAMM), argumente, ordner->path(), daten->path());
        if (!p->gestartet || !arbeitsfensterFinden(*p))
            return nullptr;
        return p;
    }

    bool arbeitsfensterFinden(programm &p) { return xprogramm::arbeitsfensterFinden(p, arbeitsfenster, ort, 20000); }

    // A point at (x, y) of the window: left Ctrl held for `sekunden` while a tone of `hz` plays into the sink.
    bool punkt(int x, int y, double sekunden, double hz)
    {
        if (!zeigen(ort.x() + x, ort.y() + y))
            return false;
        audiotest::einspielen ton(audiotest::sinus(hz, sekunden + 1.0));
        QTest::qWait(300);
        if (!xdotool({QStringLiteral("keydown"), QStringLiteral("Control_L")}).ok)
            return false;
        QTest::qWait(int(sekunden * 1000));
        return xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}).ok;
    }

    bool taste(const QString &name, int x, int y)
    {
        return zeigen(ort.x() + x, ort.y() + y) && xdotool({QStringLiteral("key"), name}).ok;
    }

    // Presses s and waits for the page.
    QByteArray speichern()
    {
        const QString seite = ordner->filePath(QStringLiteral("feedback.html"));
        QFile::remove(seite);
        if (!taste(QStringLiteral("s"), 50, 50))
            return {};
        QByteArray text;
        (void)QTest::qWaitFor([&] { return (text = lesen(seite)).endsWith("</html>\n"); }, 30000);
        return text;
    }

    // Closes the window of a saved session: no question, status 0.
    void schliessenOhneFrage(programm &p)
    {
        QTest::qWait(300);
        QVERIFY(xprogramm::schliessen(arbeitsfenster));
        QVERIFY2(p.p.waitForFinished(15000), p.fehlerausgabe().constData());
        QCOMPARE(p.p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.p.exitCode(), 0);
    }

private Q_SLOTS:
    void init()
    {
        X_NOETIG();
        SENKE_NOETIG();
        QVERIFY(ordnerAnlegen(ordner, daten));
        QImage gruen(600, 800, QImage::Format_RGB32);
        gruen.fill(QColor(0x40, 0x90, 0x40));
        for (int y = 0; y < 800; y += 9)
            gruen.setPixelColor(y % 600, y, Qt::white);
        QVERIFY(gruen.save(ordner->filePath(QStringLiteral("zwei.jpg")), "JPEG", 90));
    }

    void cleanup()
    {
        xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")});
    }

    // A real session's page, opened again: s without changes writes it again byte for byte; w plays
    // a restored point; one removed and one added: the page of a session of those photos and points.
    void weiterarbeiten()
    {
        const QString alt = ordner->filePath(QStringLiteral("alt.html"));
        {
            auto p = starten({QStringLiteral("foto.png"), QStringLiteral("zwei.jpg")});
            QVERIFY(p);
            QTest::qWait(1200);
            QVERIFY(punkt(300, 300, 1.2, 440));
            QVERIFY(punkt(700, 500, 1.2, 990));
            const QByteArray seite = speichern();
            QVERIFY2(seite.endsWith("</html>\n"), p->fehlerausgabe().constData());
            QCOMPARE(seite.count("<audio id="), 2);
            QVERIFY(schreibenNach(alt, seite));
            schliessenOhneFrage(*p);
        }
        const basis::ergebnis<seite::geleseneseite> gelesen = seite::seiteLesen(alt);
        QVERIFY2(gelesen && gelesen->schaden.isEmpty(), qPrintable(gelesen ? gelesen->schaden : gelesen.satz()));
        const seite::geleseneseite &erste = *gelesen;
        QCOMPARE(erste.punkte.size(), size_t(2));

        auto p = starten({QStringLiteral("alt.html")});
        QVERIFY(p);
        QCOMPARE(p->fenster().size(), 1); // no message: the page is whole
        QTest::qWait(1200);
        // The points on their spots, in their settled colour, the photo around them.
        const QImage schirm = QGuiApplication::primaryScreen()->grabWindow(0, ort.x(), ort.y(), ort.width(), ort.height()).toImage();
        for (const QPoint mitte : {QPoint(300, 300), QPoint(700, 500)}) {
            QCOMPARE(schirm.pixelColor(mitte), QColor(0xa0, 0, 0));
            QCOMPARE(schirm.pixelColor(mitte + QPoint(40, 0)), fotoblau);
        }
        QVERIFY2(speichern() == lesen(alt), "ohne Änderung nicht dieselbe Seite");

        // w on the second point: its own tone on the sink's monitor.
        {
            QProcess mithoeren;
            mithoeren.start(QStringLiteral("parec"), {QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=22050"),
                                                      QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=50"),
                                                      QStringLiteral("-d"), QStringLiteral("klangmal_null.monitor")});
            QVERIFY(mithoeren.waitForStarted(5000));
            QByteArray roh;
            const auto hoeren = [&](double sekunden) {
                return QTest::qWaitFor([&] {
                    roh += mithoeren.readAllStandardOutput();
                    return roh.size() >= qsizetype(sekunden * 22050) * 2;
                }, int(sekunden * 1000) + 5000);
            };
            QVERIFY(hoeren(0.4));
            QVERIFY(taste(QStringLiteral("w"), 700, 500));
            QVERIFY(hoeren(0.4 + 3.5));
            mithoeren.kill();
            mithoeren.waitForFinished();
            const std::vector<qint16> gehoert = lauterTeil(audiotest::ausBytes(roh));
            QVERIFY2(gehoert.size() > 22050 / 2, qPrintable(QStringLiteral("w spielte %1 s").arg(gehoert.size() / 22050.0)));
            const double f = audiotest::frequenz(gehoert);
            QVERIFY2(std::abs(f - 990) < 30, qPrintable(QStringLiteral("w spielte %1 Hz statt 990 Hz").arg(f)));
        }

        // e on the first point, a new one beside the second, s.
        QVERIFY(taste(QStringLiteral("e"), 300, 300));
        QVERIFY(punkt(900, 300, 1.0, 660));
        const QString neuPfad = ordner->filePath(QStringLiteral("neu.html"));
        const QByteArray neu = speichern();
        QVERIFY2(neu.endsWith("</html>\n"), p->fehlerausgabe().constData());
        QVERIFY(schreibenNach(neuPfad, neu));
        schliessenOhneFrage(*p);

        const basis::ergebnis<seite::geleseneseite> wieder = seite::seiteLesen(neuPfad);
        QVERIFY2(wieder && wieder->schaden.isEmpty(), qPrintable(wieder ? wieder->schaden : wieder.satz()));
        const seite::geleseneseite &zweite = *wieder;
        QCOMPARE(zweite.punkte.size(), size_t(2));
        // The restored point unchanged: its place, its colour, its MP3 bytes.
        QCOMPARE(zweite.punkte[0].horizontal, erste.punkte[1].horizontal);
        QCOMPARE(zweite.punkte[0].vertikal, erste.punkte[1].vertikal);
        QCOMPARE(zweite.punkte[0].mp3, erste.punkte[1].mp3);
        QCOMPARE(zweite.punkte[1].horizontal, 900.0 / 1344);
        const double f = audiotest::frequenz(audiotest::mp3Dekodieren(zweite.punkte[1].mp3));
        QVERIFY2(std::abs(f - 660) < 20, qPrintable(QStringLiteral("neuer Punkt: %1 Hz").arg(f)));

        // What a session of the same photos and these points writes.
        std::vector<seite::seitenpunkt> punkte;
        for (const seite::gelesenerpunkt &g : zweite.punkte)
            punkte.push_back({{g.fotonummer, g.horizontal, g.vertikal, g.farbe}, g.mp3});
        const modell::fotoliste fotos = bild::fotolisteLaden({ordner->filePath(QStringLiteral("foto.png")), ordner->filePath(QStringLiteral("zwei.jpg"))}, nullptr);
        const QString frisch = ordner->filePath(QStringLiteral("frisch.html"));
        QVERIFY(ablauf::seiteSpeichern(frisch, seite::seitenfotos(fotos), punkte, seite::zeilenende::lf));
        QVERIFY2(lesen(frisch) == neu, "nicht die Seite einer frischen Sitzung");
    }

    // Pages that open not or not wholly: one message names each with what is wrong, on stderr
    // too; the rest opens, or the program ends with status 2 when nothing does. No crash.
    void fehlerhafteSeiten_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<bool>("oeffnet");
        QTest::addColumn<QStringList>("texte");
        QTest::newRow("beschädigt, mit Bild") << QStringLiteral("beschaedigt") << true
                                              << QStringList{QStringLiteral("kaputt.html: Die Seite ist beschädigt."),
                                                             QStringLiteral("Punkt 1 ist unbrauchbar: seine Aufnahme fehlt.")};
        QTest::newRow("abgeschnitten und fremd") << QStringLiteral("nichts") << false
                                                 << QStringList{QStringLiteral("kaputt.html: Die Seite ist beschädigt. Die Seite bricht vor ihrem Ende ab."),
                                                                QStringLiteral("fremd.html: Die Datei ist eine HTML-Seite, aber keine Feedback-Seite"),
                                                                QStringLiteral("Es bleibt kein Bild übrig.")};
        QTest::newRow("eingeschleust, mit Bild") << QStringLiteral("skript") << true
                                                 << QStringList{QStringLiteral("kaputt.html: Die Seite ist beschädigt. Ab Zeile")};
    }
    void fehlerhafteSeiten()
    {
        QFETCH(QString, fall);
        QFETCH(bool, oeffnet);
        QFETCH(QStringList, texte);
        const basis::ergebnis<QByteArray> mp3 = ton::alsMp3(ton::klang{audiotest::sinus(440, 0.5)}, QString(), 30s);
        QVERIFY(mp3);
        const modell::fotoliste fotos = bild::fotolisteLaden({ordner->filePath(QStringLiteral("foto.png"))}, nullptr);
        const QString gut = ordner->filePath(QStringLiteral("gut.html"));
        QVERIFY(ablauf::seiteSpeichern(gut, seite::seitenfotos(fotos), {{{0, 0.5, 0.5, modell::rotDunkel}, *mp3}},
                               seite::zeilenende::lf));
        QByteArray seite = lesen(gut);
        QStringList argumente{QStringLiteral("kaputt.html")};
        if (fall == u"beschaedigt") {
            const qsizetype i = seite.indexOf("<audio id=\"0\"");
            seite.remove(i, seite.indexOf('\n', i) - i + 1);
            argumente << QStringLiteral("zwei.jpg");
        } else if (fall == u"nichts") {
            seite = seite.left(seite.indexOf("foto[0].src") + 300);
            QVERIFY(schreibenNach(ordner->filePath(QStringLiteral("fremd.html")), "<!DOCTYPE html>\n<html><body>Hallo</body></html>\n"));
            argumente << QStringLiteral("fremd.html");
        } else {
            seite.replace("<script>\n", "<script>\nfetch(\"http://127.0.0.1:9/\"); document.write(\"x\");\n");
            argumente << QStringLiteral("zwei.jpg");
        }
        QVERIFY(schreibenNach(ordner->filePath(QStringLiteral("kaputt.html")), seite));

        programm p(QStringLiteral(KLANGMAL_PROGRAMM), argumente, ordner->path(), daten->path());
        QVERIFY(p.gestartet);
        // The message comes first, alone.
        QVERIFY2(p.fensterZahl(1), p.fehlerausgabe().constData());
        const QString meldung = p.fenster().front();
        QVERIFY(geometrie(meldung).width() < 1000);
        QVERIFY(fokus(meldung));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}).ok);
        if (oeffnet) {
            QVERIFY(arbeitsfensterFinden(p));
            QTest::qWait(500);
            QCOMPARE(p.p.state(), QProcess::Running);
            QVERIFY(xprogramm::schliessen(arbeitsfenster));
            QVERIFY2(p.p.waitForFinished(15000), p.fehlerausgabe().constData());
            QCOMPARE(p.p.exitCode(), 0);
        } else {
            QVERIFY2(p.p.waitForFinished(15000), p.fehlerausgabe().constData());
            QCOMPARE(p.p.exitCode(), 2);
        }
        QCOMPARE(p.p.exitStatus(), QProcess::NormalExit);
        const QString fehler = QString::fromUtf8(p.fehlerausgabe());
        for (const QString &t : texte)
            QVERIFY2(fehler.contains(t), qPrintable(fehler));
        QVERIFY2(!fehler.contains(QLatin1String("zwei.jpg")), qPrintable(fehler));
    }
};

XTEST_MAIN(test_weiterarbeiten_x11)

#include "test_weiterarbeiten_x11.moc"
