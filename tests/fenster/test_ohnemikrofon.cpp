// No input device at all (PULSE_SERVER names no sound server): the working window says so at its
// start and when a recording fails, inside the window, without taking a key; the point stays.
#include "audiotest.h"
#include "ablauf/tonaufnahme.h"
#include "bild/fotoladen.h"
#include "fenster/arbeitsfenster.h"
#include "fenster/hinweis.h"
#include "fenster/leinwand.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

using namespace fenster;

class test_ohnemikrofon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ohneGeraet()
    {
        QVERIFY(qEnvironmentVariableIsSet("PULSE_SERVER"));
        QTemporaryDir ordner, daten;
        qputenv("XDG_DATA_HOME", QFile::encodeName(daten.path()));
        QImage bild(800, 600, QImage::Format_RGB32);
        bild.fill(Qt::darkCyan);
        QVERIFY(bild.save(ordner.filePath(QStringLiteral("a.png"))));
        ton::audiosystem audio;
        arbeitsfenster w(bild::fotolisteLaden({ordner.filePath(QStringLiteral("a.png"))}, nullptr), QString(), QSize(1920, 1080));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        hinweis &h = w.hinweisfeld();
        QVERIFY(!h.isVisible());
        w.ablauf().probeaufnahme();
        QTRY_VERIFY_WITH_TIMEOUT(h.isVisible(), 10000);
        QCOMPARE(h.text(), QStringLiteral("Kein Mikrofon gefunden – Aufnahmen sind nicht möglich."));
        QVERIFY(!h.hasFocus());

        // A comment key still places its point, which stays without a recording; the notice again.
        QTRY_VERIFY_WITH_TIMEOUT(!h.isVisible(), hinweis::dauerMs + 2000);
        QCursor::setPos(w.flaeche().mapToGlobal(QPoint(400, 300)));
        QKeyEvent drueck(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 0, 0xffe3, 0);
        QApplication::sendEvent(&w.flaeche(), &drueck);
        QKeyEvent los(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, 0, 0xffe3, 0);
        QApplication::sendEvent(&w.flaeche(), &los);
        QCOMPARE(w.zustand().p.anzahl(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(h.isVisible(), 10000);
        QCOMPARE(h.text(), QStringLiteral("Kein Mikrofon gefunden – Aufnahmen sind nicht möglich."));
        QVERIFY(ablauf::arbeiterVon(w.zustand().p.aufnahme(0))->aufnahmeFehlgeschlagen());
        QCOMPARE(w.zustand().p.anzahl(), 1);
    }
};

QTEST_MAIN(test_ohnemikrofon)
#include "test_ohnemikrofon.moc"
