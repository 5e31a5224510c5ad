// The comment keys of the real program on the X display (scripts/dienste.sh: xvfb_starten), with
// the PulseAudio null sink as its microphone and loudspeaker (audio_starten). xdotool plays the
// user: left Ctrl held over a plain photo while speech plays into the sink, then w, then e. The
// screen is read back through the test's own X connection, the sound from the sink's monitor.
#include "xprogramm.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace xprogramm;

namespace {

constexpr int rate = 22050;
constexpr int halb = 30;                 // the checked square reaches this far around the pointer
constexpr double halteSekunden = 2.0;    // how long left Ctrl is held
constexpr int leiseGrenze = 1000;        // |sample| above this counts as sound (3 % of full scale)
const QString senke = QStringLiteral("klangmal_null");

// A program that runs beside the test; whatever happens, it ends with the object.
class nebenher
{
public:
    nebenher(const QString &programm, const QStringList &argumente,
             const QProcessEnvironment &umgebung = QProcessEnvironment::systemEnvironment(),
             const QString &ordner = {})
    {
        p.setProcessEnvironment(umgebung);
        p.setWorkingDirectory(ordner);
        p.start(programm, argumente);
        gestartet = p.waitForStarted(10000);
    }
    ~nebenher()
    {
        if (p.state() != QProcess::NotRunning) {
            p.terminate();
            if (!p.waitForFinished(3000)) {
                p.kill();
                p.waitForFinished();
            }
        }
    }
    QProcess p;
    bool gestartet = false;
};

// The colours of the square of 2 × halb + 1 pixels around (x, y) on the screen.
QImage bildschirm(int x, int y)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, x - halb, y - halb, 2 * halb + 1, 2 * halb + 1)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QString farbe(QRgb c)
{
    return QColor(c).name();
}

std::vector<qint16> abtastwerte(const QByteArray &roh)
{
    std::vector<qint16> s(size_t(roh.size()) / sizeof(qint16));
    std::memcpy(s.data(), roh.constData(), s.size() * sizeof(qint16));
    return s;
}

// The notice's background: dark grey, which the test's blue photo does not have.
bool hinweisfarbe(QColor c)
{
    const auto dunkel = [](int v) { return v >= 20 && v <= 60; };
    return dunkel(c.red()) && dunkel(c.green()) && dunkel(c.blue());
}

// Whether the notice shows in the window at `ort`, at its top or bottom edge.
bool hinweisZu(const QRect &ort)
{
    const QImage b = QGuiApplication::primaryScreen()->grabWindow(0, ort.x(), ort.y(), ort.width(), ort.height()).toImage();
    int n = 0;
    for (const int y : {0, b.height() - 120})
        for (int dy = 0; dy < 120; ++dy)
            for (int x = 0; x < b.width(); x += 4)
                n += hinweisfarbe(b.pixelColor(x, y + dy));
    return n > 200;
}

} // namespace

class test_kommentartasten_x11 : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir ordner;

private Q_SLOTS:
    void cleanup()
    {
        // A test that failed during the hold must not leave Ctrl down on the shared display.
        xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")});
    }

    void strgSetzenWiedergebenEntfernen()
    {
        DIENST_NOETIG(QGuiApplication::platformName() == u"xcb",
                      QStringLiteral("Kein X-Display unter DISPLAY=\"%1\" (scripts/dienste.sh: xvfb_starten)")
                          .arg(qEnvironmentVariable("DISPLAY")));
        const ergebnis senken = ausfuehren(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
        DIENST_NOETIG(senken.ok && senken.aus.contains(senke.toUtf8()),
                      QStringLiteral("Keine PulseAudio-Senke %1 (scripts/dienste.sh: audio_starten) %2").arg(senke, senken.fehler));
        QVERIFY(fotoSchreiben(ordner));
        const QString satz = ordner.filePath(QStringLiteral("satz.wav"));
        const ergebnis sprache = ausfuehren(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("de"), QStringLiteral("-w"), satz,
            QStringLiteral("Hier ist der Himmel viel zu hell und der Baum am Rand etwas zu dunkel geraten")});
        QVERIFY2(sprache.ok, qPrintable(sprache.fehler));
        // espeak-ng writes 16-bit mono at 22,050 Hz behind a 44-byte header.
        const double satzSekunden = double(QFileInfo(satz).size() - 44) / (2 * rate);
        QVERIFY2(satzSekunden > halteSekunden + 1.0, qPrintable(QString::number(satzSekunden)));

        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The journal of the point it ends with unsaved stays in this run's folder.
        umgebung.insert(QStringLiteral("XDG_DATA_HOME"), ordner.filePath(QStringLiteral("daten")));
        nebenher programm(QStringLiteral(KLANGMAL_PROGRAMM), {QStringLiteral("foto.png")}, umgebung, ordner.path());
        QVERIFY(programm.gestartet);
        auto programmFehler = [&] { return QString::fromLocal8Bit(programm.p.readAllStandardError()); };

        const ergebnis suche = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                        QString::number(programm.p.processId()), QStringLiteral("--name"), QStringLiteral("Klangmal$")});
        QVERIFY2(suche.ok, qPrintable(suche.fehler + u'\n' + programmFehler()));
        const QString fenster = QString::fromLatin1(suche.aus).section(u'\n', 0, 0).trimmed();
        const QRect ort = geometrie(fenster);
        // No window manager here: the keyboard focus is given by hand.
        QVERIFY(fokus(fenster));

        // The pointer on a free spot of the photo, well inside the window.
        QVERIFY2(ort.width() > 500 && ort.height() > 400, qPrintable(QStringLiteral("%1x%2").arg(ort.width()).arg(ort.height())));
        const int x = ort.x() + 400, y = ort.y() + 300;
        const ergebnis zeigen = xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x), QString::number(y)});
        QVERIFY2(zeigen.ok, qPrintable(zeigen.fehler));

        // The photo painted around the pointer: one colour, the photo's (resampling may move a channel by one).
        QImage vorher;
        const auto einfarbig = [](const QImage &b) {
            const QRgb c = b.pixel(0, 0);
            for (int j = 0; j < b.height(); ++j)
                for (int i = 0; i < b.width(); ++i)
                    if (b.pixel(i, j) != c)
                        return false;
            return std::abs(qRed(c) - 0x30) <= 2 && std::abs(qGreen(c) - 0x70) <= 2 && std::abs(qBlue(c) - 0xc0) <= 2;
        };
        QVERIFY2(QTest::qWaitFor([&] { vorher = bildschirm(x, y); return einfarbig(vorher); }, 10000),
                 qPrintable(QStringLiteral("Das Foto erscheint nicht unter dem Zeiger: ") + farbe(vorher.pixel(halb, halb))));
        QTest::qWait(1200); // past the width watcher's first look, which redraws everything

        // Left Ctrl held for two seconds while the sentence plays into the sink.
        nebenher ton(QStringLiteral("paplay"), {satz});
        QVERIFY(ton.gestartet);
        QTest::qWait(300);
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Control_L")}).ok);
        QElapsedTimer gehalten;
        gehalten.start();
        QTest::qWait(1000);
        const QImage waehrend = bildschirm(x, y);
        QTest::qWait(std::max(0, int(halteSekunden * 1000 - gehalten.elapsed())));
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}).ok);
        const double halteDauer = gehalten.elapsed() / 1000.0;
        QCOMPARE(farbe(waehrend.pixel(halb, halb)), QStringLiteral("#ff0000"));

        // After the release: the settled red inside, a black outline around it, the photo beyond.
        QTest::qWait(200);
        const QImage nachher = bildschirm(x, y);
        QCOMPARE(farbe(nachher.pixel(halb, halb)), QStringLiteral("#a00000"));
        const int r = int(ort.width() * 0.013); // the point radius at this width
        for (const QPoint richtung : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            // One pixel of slack inward for the truncated centre and the smoothed edge.
            for (int d = 0; d <= r - 4; ++d)
                QCOMPARE(farbe(nachher.pixel(QPoint(halb, halb) + d * richtung)), QStringLiteral("#a00000"));
            bool schwarz = false;
            for (int d = r - 2; d <= r + 2; ++d)
                schwarz = schwarz || nachher.pixel(QPoint(halb, halb) + d * richtung) == qRgb(0, 0, 0);
            QVERIFY2(schwarz, qPrintable(QStringLiteral("kein schwarzer Rand in Richtung %1,%2").arg(richtung.x()).arg(richtung.y())));
            const QPoint draussen = QPoint(halb, halb) + (r + 5) * richtung;
            QCOMPARE(farbe(nachher.pixel(draussen)), farbe(vorher.pixel(draussen)));
        }

        // The sentence must have ended before w, since it plays into the same sink.
        QVERIFY2(ton.p.waitForFinished(15000) && ton.p.exitCode() == 0, qPrintable(QString::fromLocal8Bit(ton.p.readAllStandardError())));

        // w over the point: what the default output plays, heard on the sink's monitor.
        nebenher mithoeren(QStringLiteral("parec"), {QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=22050"),
                                                     QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=50"), QStringLiteral("-d"), senke + QStringLiteral(".monitor")});
        QVERIFY(mithoeren.gestartet);
        QByteArray roh;
        const auto hoeren = [&](double sekunden) {
            return QTest::qWaitFor([&] {
                roh += mithoeren.p.readAllStandardOutput();
                return roh.size() >= qsizetype(sekunden * rate) * 2;
            }, int(sekunden * 1000) + 5000);
        };
        QVERIFY(hoeren(0.5));
        const size_t vorW = size_t(roh.size()) / 2;
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("w")}).ok);
        QVERIFY(hoeren(0.5 + halteSekunden + 2.0));
        const std::vector<qint16> s = abtastwerte(roh);
        const auto laut = [](qint16 v) { return std::abs(int(v)) > leiseGrenze; };
        // Under ctest the lock on the sink keeps the other audio tests away; a run beside them does not.
        const QString andere = QStringLiteral(" (spielte ein anderer Test in %1?)").arg(senke);
        QVERIFY2(std::none_of(s.begin(), s.begin() + std::ptrdiff_t(vorW), laut), qPrintable(QStringLiteral("Ton auf der Senke schon vor w") + andere));
        const auto erster = std::find_if(s.begin(), s.end(), laut);
        QVERIFY2(erster != s.end(), "w spielt nichts");
        const auto letzter = std::find_if(s.rbegin(), s.rend(), laut).base() - 1;
        const double dauer = double(letzter - erster + 1) / rate;
        // Speech, not a click: most 100 ms windows of the played stretch are well above silence.
        int fenster100 = 0, laute100 = 0;
        for (auto a = erster; a + rate / 10 <= letzter + 1; a += rate / 10, ++fenster100) {
            double summe = 0;
            for (auto i = a; i < a + rate / 10; ++i)
                summe += double(*i) * *i;
            laute100 += std::sqrt(summe / (rate / 10.0)) > 328;
        }
        qInfo("gehalten %.2f s, w spielte %.2f s, laut in %d von %d Zehntelsekunden", halteDauer, dauer, laute100, fenster100);
        QVERIFY2(std::abs(dauer - halteDauer) < 0.35, qPrintable(QStringLiteral("w spielte %1 s, gehalten %2 s").arg(dauer).arg(halteDauer) + andere));
        QVERIFY2(laute100 * 10 >= fenster100 * 6, "die Wiedergabe ist keine Sprache");

        // While w plays, the point is pale, as the page shows it (a fifth of its red over the
        // photo); w on it again stops it, and so does Escape.
        const auto blass = [](QRgb c) {
            return std::abs(qRed(c) - (160 + 4 * 0x30) / 5) <= 6 && std::abs(qGreen(c) - 4 * 0x70 / 5) <= 6
                && std::abs(qBlue(c) - 4 * 0xc0 / 5) <= 6;
        };
        for (const QString &halt : {QStringLiteral("w"), QStringLiteral("Escape")}) {
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("w")}).ok);
            QRgb mitte = 0;
            QVERIFY2(QTest::qWaitFor([&] { mitte = bildschirm(x, y).pixel(halb, halb); return blass(mitte); }, 1000),
                     qPrintable(QStringLiteral("beim Spielen ") + farbe(mitte)));
            QVERIFY(xdotool({QStringLiteral("key"), halt}).ok);
            QVERIFY2(QTest::qWaitFor([&] { mitte = bildschirm(x, y).pixel(halb, halb); return farbe(mitte) == QStringLiteral("#a00000"); }, 1000),
                     qPrintable(QStringLiteral("nach ") + halt + QStringLiteral(": ") + farbe(mitte)));
        }

        // e over the point: the photo as it was before.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("e")}).ok);
        QImage weg;
        QVERIFY2(QTest::qWaitFor([&] { weg = bildschirm(x, y); return weg == vorher; }, 3000),
                 qPrintable(QStringLiteral("nach e in der Mitte ") + farbe(weg.pixel(halb, halb))));

        QCOMPARE(programm.p.state(), QProcess::Running);
        const QString fehler = programmFehler();
        QVERIFY2(!fehler.contains(QLatin1String("klangmal:"), Qt::CaseInsensitive), qPrintable(fehler));
    }

    // Left Ctrl held just beside a point places nothing, and the notice comes up at once (its text
    // is checked by the window and session tests); the spot stays the photo's.
    void zuNahSagtWarum()
    {
        DIENST_NOETIG(QGuiApplication::platformName() == u"xcb",
                      QStringLiteral("Kein X-Display unter DISPLAY=\"%1\" (scripts/dienste.sh: xvfb_starten)")
                          .arg(qEnvironmentVariable("DISPLAY")));
        const ergebnis senken = ausfuehren(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
        DIENST_NOETIG(senken.ok && senken.aus.contains(senke.toUtf8()),
                      QStringLiteral("Keine PulseAudio-Senke %1 (scripts/dienste.sh: audio_starten) %2").arg(senke, senken.fehler));
        QTemporaryDir hier;
        QVERIFY(fotoSchreiben(hier));
        const QString satz = hier.filePath(QStringLiteral("satz.wav"));
        QVERIFY(ausfuehren(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("de"), QStringLiteral("-w"), satz,
                                                         QStringLiteral("Ein kurzer Satz")}).ok);
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        umgebung.insert(QStringLiteral("XDG_DATA_HOME"), hier.filePath(QStringLiteral("daten")));
        nebenher programm(QStringLiteral(KLANGMAL_PROGRAMM), {QStringLiteral("foto.png")}, umgebung, hier.path());
        QVERIFY(programm.gestartet);
        const ergebnis suche = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                        QString::number(programm.p.processId()), QStringLiteral("--name"), QStringLiteral("^Klangmal$")});
        QVERIFY2(suche.ok, qPrintable(suche.fehler));
        const QString fenster = QString::fromLatin1(suche.aus).section(u'\n', 0, 0).trimmed();
        const QRect ort = geometrie(fenster);
        QVERIFY(fokus(fenster));
        const int x = ort.x() + 600, y = ort.y() + 200; // not where the other test left the pointer
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x), QString::number(y)}).ok);
        QVERIFY(QTest::qWaitFor([&] { return bildschirm(x, y).pixel(halb, halb) == fotoblau.rgb(); }, 10000));
        QTest::qWait(1200); // past the width watcher's first look

        QImage waehrend;
        {   // the first point, spoken into, so that no notice about silence comes
            nebenher ton(QStringLiteral("paplay"), {satz});
            QTest::qWait(200);
            QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Control_L")}).ok);
            QTest::qWait(600);
            // While held: right of the point, the plate with the time and the level (dark, with a
            // green bar while the sentence is heard).
            waehrend = bildschirm(x + 40 + halb, y);
            QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}).ok);
            QVERIFY(ton.p.waitForFinished(10000));
        }
        int dunkel = 0, gruen = 0;
        for (int j = 0; j < waehrend.height(); ++j)
            for (int i = 0; i < waehrend.width(); ++i) {
                const QColor c = waehrend.pixelColor(i, j);
                dunkel += c.red() < 70 && c.green() < 70 && c.blue() < 70;
                gruen += c.green() > 150 && c.red() < 120 && c.blue() < 120;
            }
        qInfo("neben dem Punkt beim Halten: %d dunkle, %d grüne Pixel", dunkel, gruen);
        QVERIFY2(dunkel > 400, qPrintable(QString::number(dunkel)));
        QVERIFY2(gruen > 10, qPrintable(QString::number(gruen)));
        QTest::qWait(500);
        QCOMPARE(farbe(bildschirm(x, y).pixel(halb, halb)), QStringLiteral("#a00000"));
        const QImage danach = bildschirm(x + 40 + halb, y);
        QCOMPARE(farbe(danach.pixel(halb, halb)), fotoblau.name());
        QCOMPARE(farbe(danach.pixel(2, halb)), fotoblau.name());
        QVERIFY(!hinweisZu(ort));

        // Half a radius beyond the point's edge: still too near.
        const int r = int(ort.width() * 0.013);
        const int neben = x + r + r / 2;
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(neben), QString::number(y)}).ok);
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Control_L")}).ok);
        const bool gezeigt = QTest::qWaitFor([&] { return hinweisZu(ort); }, 3000);
        const QRgb dort = bildschirm(neben + r - 3, y).pixel(halb, halb);
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}).ok);
        QVERIFY2(gezeigt, "kein Hinweis");
        QCOMPARE(farbe(dort), fotoblau.name());
        QCOMPARE(programm.p.state(), QProcess::Running);
    }
};

XTEST_MAIN(test_kommentartasten_x11)

#include "test_kommentartasten_x11.moc"
