// The instruction window on a real X server (Xvfb): what the window manager is told, a resize
// by the window system, and what the window really shows. Skipped without an X display.
#include "fenster/anleitungsfenster.h"
#include "fenster/bilder.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <cmath>

using namespace fenster;

namespace {

// Runs an X tool with explicit arguments; its output, or a failure with its stderr.
struct lauf
{
    bool ok = false;
    QString aus;
    QString fehler;
};

lauf ausfuehren(const QString &programm, const QStringList &argumente)
{
    lauf l;
    QProcess p;
    p.start(programm, argumente);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        l.fehler = programm + QStringLiteral(": keine Antwort");
        return l;
    }
    l.aus = QString::fromLocal8Bit(p.readAllStandardOutput());
    l.fehler = QString::fromLocal8Bit(p.readAllStandardError());
    l.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return l;
}

QString fensterId(const QWidget &w)
{
    return QString::number(w.winId());
}

} // namespace

class test_anleitung_x11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("kein X-Server (DISPLAY)");
    }

    // The window manager learns that the window may not change size, its title and its icon.
    void fensterEigenschaften()
    {
        anleitungsfenster w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const lauf hinweise = ausfuehren(QStringLiteral("xprop"),
                                         {QStringLiteral("-id"), fensterId(w), QStringLiteral("WM_NORMAL_HINTS")});
        QVERIFY2(hinweise.ok, qPrintable(hinweise.fehler));
        // In device pixels: the window is 640 × 536 of the screen's logical pixels.
        const QSize geraet = (QSizeF(640, 536) * w.devicePixelRatioF()).toSize();
        const QString groesse = QStringLiteral("%1 by %2").arg(geraet.width()).arg(geraet.height());
        QVERIFY2(hinweise.aus.contains(QStringLiteral("minimum size: ") + groesse), qPrintable(hinweise.aus));
        QVERIFY2(hinweise.aus.contains(QStringLiteral("maximum size: ") + groesse), qPrintable(hinweise.aus));

        const lauf titel = ausfuehren(QStringLiteral("xprop"),
                                      {QStringLiteral("-id"), fensterId(w), QStringLiteral("_NET_WM_NAME")});
        QVERIFY2(titel.ok, qPrintable(titel.fehler));
        QVERIFY2(titel.aus.contains(QLatin1String("\"Klangmal\"")), qPrintable(titel.aus));

        const lauf symbol = ausfuehren(QStringLiteral("xprop"),
                                       {QStringLiteral("-id"), fensterId(w), QStringLiteral("_NET_WM_ICON")});
        QVERIFY2(symbol.ok, qPrintable(symbol.fehler));
        QVERIFY2(symbol.aus.contains(QLatin1String("Icon (128 x 128)")), qPrintable(symbol.aus.left(200)));
    }

    void groesseVonAussen_data()
    {
        QTest::addColumn<QString>("breite");
        QTest::addColumn<QString>("hoehe");
        QTest::newRow("größer") << QStringLiteral("900") << QStringLiteral("700");
        QTest::newRow("kleiner") << QStringLiteral("300") << QStringLiteral("200");
    }

    // Xvfb has no window manager to enforce the hints: a resize by another client is undone.
    void groesseVonAussen()
    {
        QFETCH(QString, breite);
        QFETCH(QString, hoehe);
        if (qApp->devicePixelRatio() != 1)
            QSKIP("Nur im Verhältnis 1");
        anleitungsfenster w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const lauf l = ausfuehren(QStringLiteral("xdotool"),
                                  {QStringLiteral("windowsize"), fensterId(w), breite, hoehe});
        QVERIFY2(l.ok, qPrintable(l.fehler));
        QTest::qWait(300);
        QTRY_COMPARE(w.size(), anleitungsfenster::groesse());
        const lauf geometrie = ausfuehren(QStringLiteral("xdotool"),
                                          {QStringLiteral("getwindowgeometry"), fensterId(w)});
        QVERIFY2(geometrie.ok, qPrintable(geometrie.fehler));
        QVERIFY2(geometrie.aus.contains(QLatin1String("Geometry: 640x536")), qPrintable(geometrie.aus));
    }

    // On screen the window shows the picture at the top left: its opaque pixels as drawn, the
    // window's background where the picture is transparent.
    void bildAufDemSchirm()
    {
        if (qApp->devicePixelRatio() != 1)
            QSKIP("Nur im Verhältnis 1 (scharfAufDemSchirm prüft die anderen)");
        anleitungsfenster w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(300);
        const QImage schirm =
            w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(schirm.size(), anleitungsfenster::groesse());
        const QImage bild = bilder::anleitung().convertToFormat(QImage::Format_ARGB32);
        const QRgb hintergrund = w.palette().color(QPalette::Window).rgb();
        int falsch = 0, deckend = 0;
        for (int y = 0; y < bild.height(); ++y)
            for (int x = 0; x < bild.width(); ++x) {
                const QRgb p = bild.pixel(x, y);
                const QRgb s = schirm.pixel(x, y) | 0xff000000;
                if (qAlpha(p) == 255) {
                    ++deckend;
                    falsch += s != (p | 0xff000000);
                } else if (qAlpha(p) == 0) {
                    falsch += s != (hintergrund | 0xff000000);
                }
            }
        QVERIFY(deckend > 1000);
        QCOMPARE(falsch, 0);
    }

    // At any ratio the screen shows the drawing rendered at its device size, not the 1× picture
    // enlarged: against a fresh render of the SVG over the window's background, the mean difference
    // per channel stays small and well below that of the enlarged picture.
    void scharfAufDemSchirm()
    {
        const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
        if (rsvg.isEmpty())
            QSKIP("rsvg-convert fehlt (librsvg2-bin)");
        anleitungsfenster w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(300);
        const qreal dpr = w.devicePixelRatioF();
        QImage schirm = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(schirm.size(), (QSizeF(640, 536) * dpr).toSize()); // the picture above the button row
        const QSize geraet = (QSizeF(639, 479) * dpr).toSize();
        QTemporaryDir dir;
        const QString ziel = dir.filePath(QStringLiteral("soll.png"));
        const lauf l = ausfuehren(rsvg, {QStringLiteral("--width"), QString::number(geraet.width()), QStringLiteral("--height"),
                                         QString::number(geraet.height()), QStringLiteral(KLANGMAL_QUELLEN "/assets/anleitung.svg"),
                                         QStringLiteral("-o"), ziel});
        QVERIFY2(l.ok, qPrintable(l.fehler));
        const QColor hintergrund = w.palette().color(QPalette::Window);
        auto aufGrund = [&](const QImage &bild) {
            QImage flach(geraet, QImage::Format_RGB32);
            flach.fill(hintergrund);
            QPainter maler(&flach);
            maler.drawImage(QRect(QPoint(0, 0), geraet), bild);
            return flach;
        };
        const QImage soll = aufGrund(QImage(ziel));
        const QImage vergroessert = aufGrund(bilder::anleitung().scaled(geraet, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        auto abstand = [&](const QImage &a) {
            double summe = 0;
            for (int y = 0; y < geraet.height(); ++y)
                for (int x = 0; x < geraet.width(); ++x) {
                    const QRgb p = a.pixel(x, y), q = soll.pixel(x, y);
                    summe += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
                }
            return summe / (3.0 * geraet.width() * geraet.height());
        };
        const double gezeigt = abstand(schirm.copy(QRect(QPoint(0, 0), geraet)));
        const double unscharf = abstand(vergroessert);
        qInfo("Verhältnis %.2f: mittlere Abweichung vom frischen Rendern %.3f, vergrößertes 1×-Bild %.3f", dpr, gezeigt, unscharf);
        QVERIFY2(gezeigt < 0.5, qPrintable(QString::number(gezeigt)));
        if (dpr != 1)
            QVERIFY2(gezeigt < unscharf / 3, qPrintable(QStringLiteral("%1 gegen %2").arg(gezeigt).arg(unscharf)));
    }
};

int main(int argc, char **argv)
{
    // On a real X server when there is one; otherwise every test is skipped.
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString sockel = QStringLiteral("/tmp/.X11-unix/X") + display.section(QLatin1Char(':'), 1).section(QLatin1Char('.'), 0, 0);
    const bool x = display.startsWith(QLatin1Char(':')) && QFileInfo::exists(sockel);
    qputenv("QT_QPA_PLATFORM", x ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    test_anleitung_x11 t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_anleitung_x11.moc"
