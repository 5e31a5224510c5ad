// The instruction window on the offscreen platform: fixed size, the picture at the top,
// title and icon, and the event loop that ends when the window is closed.
#include "fenster/anleitungsfenster.h"
#include "fenster/bilder.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace fenster;

namespace {

QImage argb(const QImage &bild)
{
    return bild.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class test_anleitung_fenster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void festeGroesse()
    {
        anleitungsfenster w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), anleitungsfenster::groesse());
        QCOMPARE(w.minimumSize(), anleitungsfenster::groesse());
        QCOMPARE(w.maximumSize(), anleitungsfenster::groesse());
        // What the window manager is told: it may not resize in either direction.
        QVERIFY(w.windowHandle());
        QCOMPARE(w.windowHandle()->minimumSize(), anleitungsfenster::groesse());
        QCOMPARE(w.windowHandle()->maximumSize(), anleitungsfenster::groesse());
    }

    void groessenaenderung_data()
    {
        QTest::addColumn<QSize>("wunsch");
        QTest::addColumn<bool>("ueberFenster"); // through the platform window rather than the widget
        QTest::newRow("breiter") << QSize(900, anleitungsfenster::groesse().height()) << false;
        QTest::newRow("höher") << QSize(640, 700) << false;
        QTest::newRow("kleiner") << QSize(300, 200) << false;
        QTest::newRow("größer über das Fenster") << QSize(1000, 800) << true;
        QTest::newRow("kleiner über das Fenster") << QSize(320, 240) << true;
    }

    // Attempts to resize the window change nothing.
    void groessenaenderung()
    {
        QFETCH(QSize, wunsch);
        QFETCH(bool, ueberFenster);
        anleitungsfenster w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (ueberFenster)
            w.windowHandle()->resize(wunsch);
        else
            w.resize(wunsch);
        QTRY_COMPARE(w.size(), anleitungsfenster::groesse());
        QTRY_COMPARE(w.windowHandle()->size(), anleitungsfenster::groesse());
        QCOMPARE(w.bild()->geometry(), QRect(0, 0, 639, 479));
    }

    // A plain label with the instruction picture, transparent background kept, at the top
    // and centred across the width.
    void bild()
    {
        anleitungsfenster w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLabel *label = w.bild();
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), &w);
        QCOMPARE(label->frameShape(), QFrame::NoFrame);
        QVERIFY(label->text().isEmpty());
        const QImage gezeigt = label->pixmap().toImage();
        QCOMPARE(gezeigt.size(), QSize(639, 479));
        QVERIFY(gezeigt.hasAlphaChannel());
        QCOMPARE(qAlpha(gezeigt.pixel(0, 0)), 0);
        QCOMPARE(argb(gezeigt), argb(bilder::anleitung()));
        // 640 − 639 leaves one pixel; centring puts the picture at x 0.
        QCOMPARE(label->geometry(), QRect((640 - 639) / 2, 0, 639, 479));
    }

    void titelUndSymbol()
    {
        anleitungsfenster w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Klangmal"));
        QVERIFY(!w.windowIcon().isNull());
        const QImage symbol = w.windowIcon().pixmap(QSize(128, 128)).toImage();
        QCOMPARE(argb(symbol), argb(bilder::mikro()));
        // The icon belongs to this window only, not to the whole program.
        QVERIFY(QApplication::windowIcon().isNull());
    }

    // The window is the only one shown while the loop runs; closing it ends the loop.
    void ausfuehrenEndetBeimSchliessen()
    {
        bool gesehen = false;
        QTimer::singleShot(100, this, [&] {
            const QWidgetList offen = QApplication::topLevelWidgets();
            QWidget *fenster = nullptr;
            int sichtbar = 0;
            for (QWidget *w : offen) {
                if (w->isVisible())
                    ++sichtbar;
                if (qobject_cast<anleitungsfenster *>(w) && w->isVisible())
                    fenster = w;
            }
            gesehen = fenster && sichtbar == 1 && fenster->size() == anleitungsfenster::groesse();
            if (fenster)
                fenster->close();
        });
        // Should closing fail to end the loop, this ends it with a status the test rejects.
        QTimer notbremse;
        notbremse.setSingleShot(true);
        connect(&notbremse, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        notbremse.start(20000);

        const int status = anleitungsfensterAusfuehren(*qobject_cast<QApplication *>(QCoreApplication::instance())).status;
        QVERIFY(gesehen);
        QCOMPARE(status, 0);
        const QWidgetList uebrig = QApplication::topLevelWidgets();
        for (QWidget *w : uebrig)
            QVERIFY(!qobject_cast<anleitungsfenster *>(w));
    }
};

QTEST_MAIN(test_anleitung_fenster)
#include "test_anleitung_fenster.moc"
