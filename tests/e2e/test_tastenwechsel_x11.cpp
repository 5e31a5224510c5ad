// The comment keys of the real program on the X display when the user's hands do more than one
// thing: the other comment key tapped during a recording, and a press while the pointer is left
// of the photos (the window still has the keyboard). Tones played into the null sink make the
// recordings measurable; the saved page shows what was kept.
#include "audiotest.h"
#include "datei.h"
#include "xprogramm.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

#include <memory>

using namespace xprogramm;

namespace {

QString farbeAm(int x, int y)
{
    return QColor(QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0)).name();
}

// The recordings of a page as MP3 bytes, in the order of its audio elements.
std::vector<QByteArray> seitenaufnahmen(const QByteArray &seite)
{
    std::vector<QByteArray> mp3;
    static const QRegularExpression audio(QStringLiteral("<audio id=\"\\d+\"[^>]* src=\"(data:audio/mp3;base64,[^\"]*)\""));
    auto it = audio.globalMatch(QString::fromLatin1(seite));
    while (it.hasNext())
        mp3.push_back(audiotest::mp3AusDataUrl(it.next().captured(1).toLatin1()));
    return mp3;
}

} // namespace

class test_tastenwechsel_x11 : public QObject
{
    Q_OBJECT

    QTemporaryDir ordner, daten;

private Q_SLOTS:
    void cleanup()
    {
        // A test that failed during a hold must not leave a key down on the shared display.
        xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")});
        xdotool({QStringLiteral("keyup"), QStringLiteral("Shift_L")});
    }

    void zweiHaendeEinPunkt()
    {
        X_NOETIG();
        SENKE_NOETIG();
        QVERIFY(daten.isValid() && fotoSchreiben(ordner));

        programm p(QStringLiteral(KLANGMAL_PROGRAMM), {QStringLiteral("foto.png")}, ordner.path(), daten.path());
        QVERIFY(p.gestartet);
        QVERIFY2(p.fensterZahl(1), p.fehlerausgabe().constData());
        const QString fenster = p.fenster().first();
        const QRect ort = geometrie(fenster);
        QVERIFY2(ort.width() >= 1000, qPrintable(QStringLiteral("%1 × %2").arg(ort.width()).arg(ort.height())));
        QVERIFY(fokus(fenster));
        const int x = ort.x() + 400, y = ort.y() + 300;
        QVERIFY(zeigen(x, y));
        QVERIFY(QTest::qWaitFor([&] { return farbeAm(x, y) == QLatin1String("#3070c0"); }, 10000));
        QTest::qWait(1200); // past the test recording and the width watcher's first look

        // Left Ctrl held for 2.6 s over the photo; left Shift tapped after one second.
        {
            audiotest::einspielen ton(audiotest::sinus(440, 4.0));
            QTest::qWait(300);
            QElapsedTimer gehalten;
            QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Control_L")}).ok);
            gehalten.start();
            QTest::qWait(1000);
            QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Shift_L")}).ok);
            QTest::qWait(100);
            QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Shift_L")}).ok);
            QTest::qWait(500);
            // Still recording: the bright red of a point whose key is held.
            QCOMPARE(farbeAm(x, y), QStringLiteral("#ff0000"));
            QTest::qWait(std::max(0, int(2600 - gehalten.elapsed())));
            QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}).ok);
        }
        QVERIFY(QTest::qWaitFor([&] { return farbeAm(x, y) == QLatin1String("#a00000"); }, 3000));

        // The pointer left of the window, the keyboard still on it: neither key places a point.
        QVERIFY(zeigen(ort.x() - 40, y));
        for (const QString &taste : {QStringLiteral("Control_L"), QStringLiteral("Shift_L")}) {
            QVERIFY(xdotool({QStringLiteral("keydown"), taste}).ok);
            QTest::qWait(700);
            QVERIFY(xdotool({QStringLiteral("keyup"), taste}).ok);
        }
        QTest::qWait(300);

        // s: one red point whose recording lasts as long as Ctrl was held.
        QVERIFY(zeigen(x, y));
        const QString seitenpfad = ordner.filePath(QStringLiteral("feedback.html"));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("s")}).ok);
        QByteArray seite;
        QVERIFY2(QTest::qWaitFor([&] { return (seite = lesen(seitenpfad)).endsWith("</html>\n"); }, 30000),
                 p.fehlerausgabe().constData());
        const std::vector<QByteArray> mp3 = seitenaufnahmen(seite);
        QCOMPARE(mp3.size(), size_t(1));
        QVERIFY(seite.contains("tc.fillStyle = \"#a00000\";"));
        const std::vector<qint16> s = audiotest::mp3Dekodieren(mp3.front());
        const double sekunden = double(s.size()) / ton::abtastrate;
        QVERIFY2(sekunden > 2.2 && sekunden < 3.2, qPrintable(QString::number(sekunden)));
        QCOMPARE(p.p.state(), QProcess::Running);
    }
};

XTEST_MAIN(test_tastenwechsel_x11)

#include "test_tastenwechsel_x11.moc"
