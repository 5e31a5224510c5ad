// The working window on the offscreen platform, driven with real Qt key events carrying the
// native codes that X11 sends, and with the real recording worker where a sound device exists.
#include "audiotest.h"
#include "bild/bildspeicher.h"
#include "bild/fotoladen.h"
#include "fenster/arbeitsfenster.h"
#include "fenster/leinwand.h"
#include "modell/geometrie.h"
#include "ton/audiosystem.h"
#include "ton/aufnahme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr quint32 strgLinks = 0xffe3, strgRechts = 0xffe4, shiftLinks = 0xffe1;

QString bildSchreiben(const QTemporaryDir &ordner, const QString &name, QSize groesse, QColor farbe)
{
    QImage bild(groesse, QImage::Format_RGB32);
    bild.fill(farbe);
    const QString pfad = ordner.filePath(name);
    bild.save(pfad);
    return pfad;
}

void taste(QWidget *ziel, QEvent::Type art, int key, quint32 symbol, bool wiederholt = false)
{
    QKeyEvent e(art, key, Qt::NoModifier, 0, symbol, 0, QString(), wiederholt);
    QApplication::sendEvent(ziel, &e);
}

void zeigerAuf(arbeitsfenster &w, QPoint p)
{
    QCursor::setPos(w.flaeche().mapToGlobal(p));
}

} // namespace

class test_arbeitsfenster : public QObject
{
    Q_OBJECT
    QTemporaryDir ordner;
    QStringList bilder;
    std::unique_ptr<audiosystem> audio;

    std::unique_ptr<arbeitsfenster> oeffnen()
    {
        auto w = std::make_unique<arbeitsfenster>(fotolisteLaden(bilder, nullptr), QString(), QSize(1920, 1080));
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(ordner.isValid());
        bilder << bildSchreiben(ordner, QStringLiteral("a.png"), {800, 600}, QColor(200, 30, 30))
               << bildSchreiben(ordner, QStringLiteral("b.png"), {600, 800}, QColor(30, 30, 200));
        audio = std::make_unique<audiosystem>();
    }

    void startgeometrieUndLeinwand()
    {
        auto w = oeffnen();
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(1344, 756));
        QCOMPARE(w->pos(), QPoint(288, 129));
        QCOMPARE(w->windowTitle(), QStringLiteral("Klangmal"));
        QVERIFY(!w->windowIcon().isNull());
        QCOMPARE(w->flaeche().size(), w->size());
        w->resize(900, 500);
        QTRY_COMPARE(w->flaeche().size(), QSize(900, 500));
    }

    void spalteMitLuecke()
    {
        auto w = oeffnen();
        QVERIFY(w);
        sitzung &s = w->zustand();
        QCOMPARE(s.f.foto[0].anzeigehoch, 1008);
        QCOMPARE(s.f.foto[1].anzeigehoch, 1792);
        QCOMPARE(fotooben(s, 1), 1009LL);
        s.g.shift = -1000; // row 8 is the gap row below photo 0
        w->bilder().anzeigen(w->flaeche().ansicht());
        QTRY_VERIFY(w->bilder().scharf(1));
        const QImage bild = w->flaeche().grab().toImage();
        QCOMPARE(bild.pixelColor(1343, 7), QColor(200, 30, 30));
        QVERIFY(bild.pixelColor(600, 8) != QColor(200, 30, 30) && bild.pixelColor(600, 8) != QColor(30, 30, 200));
        QCOMPARE(bild.pixelColor(1343, 9), QColor(30, 30, 200));
    }

    // Which keys place a point, with the pointer in the middle of photo 0.
    void kommentartasten_data()
    {
        QTest::addColumn<quint32>("symbol");
        QTest::addColumn<int>("punkte");
        QTest::addColumn<QString>("hell");
        QTest::addColumn<QString>("dunkel");
        QTest::newRow("linke Strg") << strgLinks << 1 << QStringLiteral("#ff0000") << QStringLiteral("#a00000");
        QTest::newRow("linke Shift") << shiftLinks << 1 << QStringLiteral("#00ff00") << QStringLiteral("#00a000");
        QTest::newRow("rechte Strg") << strgRechts << 0 << QString() << QString();
        QTest::newRow("rechte Shift") << quint32(0xffe2) << 0 << QString() << QString();
    }
    void kommentartasten()
    {
        QFETCH(quint32, symbol);
        QFETCH(int, punkte);
        QFETCH(QString, hell);
        QFETCH(QString, dunkel);
        auto w = oeffnen();
        QVERIFY(w);
        const int key = symbol == shiftLinks || symbol == 0xffe2 ? Qt::Key_Shift : Qt::Key_Control;
        zeigerAuf(*w, {400, 300});
        taste(&w->flaeche(), QEvent::KeyPress, key, symbol);
        sitzung &s = w->zustand();
        QCOMPARE(s.p.anzahl(), punkte);
        if (!punkte)
            return;
        QCOMPARE(s.p.punkte[0].fuellung, hell);
        QCOMPARE(l2ax(s, 0), 400LL);
        QCOMPARE(l2ay(s, 0), 300LL);
        taste(&w->flaeche(), QEvent::KeyPress, key, symbol, true); // the platform's repeats place nothing
        taste(&w->flaeche(), QEvent::KeyRelease, key, symbol, true);
        QVERIFY(s.p.hell);
        QCOMPARE(s.p.anzahl(), 1);
        taste(&w->flaeche(), QEvent::KeyRelease, key, symbol);
        QVERIFY(!s.p.hell);
        QCOMPARE(s.p.punkte[0].fuellung, dunkel);
        QCOMPARE(s.p.farbe[0], dunkel);
    }

    void fokusVerlustBeendetAufnahme()
    {
        auto w = oeffnen();
        QVERIFY(w);
        QApplication::setActiveWindow(w.get());
        QTRY_VERIFY(w->isActiveWindow());
        zeigerAuf(*w, {400, 300});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        QVERIFY(w->zustand().p.hell);
        QWidget anderes;
        anderes.show();
        QApplication::setActiveWindow(&anderes);
        QTRY_VERIFY(!w->zustand().p.hell);
        QCOMPARE(w->zustand().p.punkte[0].fuellung, QStringLiteral("#a00000"));
    }

    void scrollTastenUndRad()
    {
        auto w = oeffnen();
        QVERIFY(w);
        sitzung &s = w->zustand();
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Down, 0xff54);
        QCOMPARE(s.g.shift, -226LL);
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Up, 0xff52);
        QCOMPARE(s.g.shift, 0LL);
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Space, 0x20);
        QCOMPARE(s.g.shift, -680LL); // 0.9 × 756
        QWheelEvent rad(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.get(), &rad); // only spontaneous wheel events travel up from the canvas
        QCOMPARE(s.g.shift, -906LL);
    }

    // The watcher notices a new width within a tick and lays photos and points out again.
    void breitenwechsel()
    {
        auto w = oeffnen();
        QVERIFY(w);
        sitzung &s = w->zustand();
        zeigerAuf(*w, {672, 300});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        taste(&w->flaeche(), QEvent::KeyRelease, Qt::Key_Control, strgLinks);
        QCOMPARE(s.p.anzahl(), 1);
        w->waechterStarten();
        s.g.shift = -678;
        w->resize(1000, 756);
        QTRY_COMPARE_WITH_TIMEOUT(s.g.shift, -504LL, 1500);
        QCOMPARE(s.f.foto[0].anzeigebreit, 1000);
        QCOMPARE(s.f.foto[1].anzeigehoch, 1333);
        QCOMPARE(l2ax(s, 0), 500LL);
        QTRY_VERIFY(w->bilder().sichtbareScharf());
        QCOMPARE(w->bilder().bild(0).scharf.size(), QSize(1000, 750));
    }

    // The first frame waits only for photos in view that decode quickly: a panorama of 80 million
    // pixels in view shows a placeholder, the small photo beside it is sharp at once, and the
    // panorama follows in the background.
    void grossesBildWartetNicht()
    {
        const QString panorama = ordner.filePath(QStringLiteral("panorama.png"));
        QImage breit(40000, 2000, QImage::Format_RGB32);
        breit.fill(QColor(40, 120, 60));
        QVERIFY(breit.save(panorama));
        arbeitsfenster w(fotolisteLaden({panorama, bilder[0]}, nullptr), QString(), QSize(1920, 1080));
        QCOMPARE(w.flaeche().sichtbareFotos(), (std::vector<int>{0, 1}));
        QVERIFY(!w.bilder().scharf(0));
        QVERIFY(w.bilder().scharf(1));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY_WITH_TIMEOUT(w.bilder().scharf(0), 30000);
        QCOMPARE(w.flaeche().grab().toImage().pixelColor(600, 30), QColor(40, 120, 60));
    }

    // Hold left Ctrl for a second while a tone plays into the sound server, then w plays it back.
    void aufnahmeMitEchtemGeraet()
    {
        AUDIO_NOETIG();
        auto w = oeffnen();
        QVERIFY(w);
        sitzung &s = w->zustand();
        int gespielt = 0;
        auto abspielen = s.abspielen;
        s.abspielen = [&](std::shared_ptr<const klang> ton) { ++gespielt; abspielen(std::move(ton)); };

        QProcess ton;
        ton.start(QStringLiteral("paplay"), {QStringLiteral("--raw"), QStringLiteral("--rate=22050"), QStringLiteral("--channels=1"),
                                            QStringLiteral("--format=s16le")});
        QVERIFY(ton.waitForStarted());
        QByteArray sinus;
        for (int i = 0; i < 22050 * 2; ++i) {
            const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440 * i / 22050.0));
            sinus.append(reinterpret_cast<const char *>(&v), 2);
        }
        ton.write(sinus);
        ton.closeWriteChannel();

        zeigerAuf(*w, {400, 300});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        QTest::qWait(1000);
        taste(&w->flaeche(), QEvent::KeyRelease, Qt::Key_Control, strgLinks);
        const auto a = s.p.aufnahme[0];
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->fertig(), 20000);
        const auto klang = a->normalizedsound();
        QVERIFY(klang);
        const double sekunden = double(klang->samples.size()) / abtastrate;
        QVERIFY2(sekunden > 0.8 && sekunden < 1.3, qPrintable(QString::number(sekunden)));
        QVERIFY(a->dataurl());

        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_W, 'w');
        QCOMPARE(gespielt, 1);

        QVERIFY(QDir::setCurrent(ordner.path()));
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_S, 's');
        QFile seite(ordner.filePath(QStringLiteral("feedback.html")));
        QVERIFY(seite.open(QIODevice::ReadOnly));
        const QByteArray text = seite.readAll();
        QCOMPARE(text.count("<audio id=\""), 1);
        QVERIFY(text.contains(QByteArray("<audio id=\"0\" onended = \"s0 = 1; anpassen();\" src=\"" + *a->dataurl() + "\"></audio>\n")));
        zeigerAuf(*w, {400 + 17, 300}); // the edge still counts
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_E, 'e');
        QCOMPARE(s.p.anzahl(), 0);
        ton.waitForFinished(5000);
    }

    // Closing the window while a comment key is held must not leave a worker capturing for minutes.
    void schliessenBeiGehaltenerTaste()
    {
        AUDIO_NOETIG();
        auto w = oeffnen();
        QVERIFY(w);
        zeigerAuf(*w, {400, 300});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        const auto a = w->zustand().p.aufnahme.at(0);
        QTest::qWait(300);
        QVERIFY(!a->fertig());
        w->close();
        QElapsedTimer uhr;
        uhr.start();
        aufnahme::alleAbwarten();
        QVERIFY(a->fertig());
        QVERIFY2(uhr.elapsed() < 20000, qPrintable(QString::number(uhr.elapsed())));
        QVERIFY(a->normalizedsound());
    }
};

QTEST_MAIN(test_arbeitsfenster)
#include "test_arbeitsfenster.moc"
