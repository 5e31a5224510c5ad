// The working window on the offscreen platform, driven with real Qt key events carrying the
// native codes that X11 sends, and with the real recording worker where a sound device exists.
#include "audiotest.h"
#include "bild/bildspeicher.h"
#include "bild/fotoladen.h"
#include "fenster/arbeitsfenster.h"
#include "fenster/leinwand.h"
#include "fenster/dialoge.h"
#include "fenster/hinweis.h"
#include "modell/geometrie.h"
#include "seite/journal.h"
#include "seite/sitzungsjournal.h"
#include "seite/speicherlauf.h"
#include "seite/zahltext.h"
#include "ton/audiosystem.h"
#include "ton/aufnahme.h"
#include "ton/konverter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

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

// A point set with left Ctrl at p, the key released again.
void punktSetzen(arbeitsfenster &w, QPoint p)
{
    zeigerAuf(w, p);
    taste(&w.flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
    taste(&w.flaeche(), QEvent::KeyRelease, Qt::Key_Control, strgLinks);
}

QByteArray lesen(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The visible child window of type T, if there is one.
template <class T> T *offen(QWidget *w)
{
    for (T *kind : w->findChildren<T *>())
        if (kind->isVisible())
            return kind;
    return nullptr;
}

// Whether a label shows its text as typed: markup in a file name stays text.
bool alsText(const QLabel *l)
{
    return l->textFormat() == Qt::PlainText || (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text()));
}

enum class ordnerfall { geloescht, schreibgeschuetzt, fremdeVerknuepfung };

// The recovery journals in the data folder of the moment (XDG_DATA_HOME).
QStringList journale()
{
    const QDir d(journalordner());
    QStringList pfade;
    for (const QString &name : d.entryList({QStringLiteral("*.journal")}, QDir::Files))
        pfade << d.filePath(name);
    return pfade;
}

// What the only journal holds; empty when there is none or more than one.
journalinhalt einJournal()
{
    const QStringList j = journale();
    return j.size() == 1 ? journalLesen(j.front()) : journalinhalt{};
}

} // namespace

class test_arbeitsfenster : public QObject
{
    Q_OBJECT
    QTemporaryDir ordner;
    QStringList bilder;
    std::unique_ptr<audiosystem> audio;
    bool eigeneMounts = false; // a read-only folder needs a mount namespace of the test's own
    std::unique_ptr<QTemporaryDir> daten; // each test's own data folder, for the recovery journals

    std::unique_ptr<arbeitsfenster> oeffnen(const QString &konverter = {}, const QStringList &dateien = {})
    {
        auto w = std::make_unique<arbeitsfenster>(fotolisteLaden(dateien.isEmpty() ? bilder : dateien, nullptr), konverter,
                                                  QSize(1920, 1080));
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

    // A converter that takes `sekunden` before it encodes with the real ffmpeg.
    QString langsamerKonverter(double sekunden)
    {
        return audiotest::skript(ordner, QStringLiteral("langsam-%1").arg(sekunden),
                                 "sleep " + QByteArray::number(sekunden) + "\nexec ffmpeg \"$@\"");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Before any thread of ours exists: a process with several threads cannot leave its mount namespace.
        eigeneMounts = unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        QVERIFY(ordner.isValid());
        bilder << bildSchreiben(ordner, QStringLiteral("a.png"), {800, 600}, QColor(200, 30, 30))
               << bildSchreiben(ordner, QStringLiteral("b.png"), {600, 800}, QColor(30, 30, 200));
        audio = std::make_unique<audiosystem>();
    }

    void init()
    {
        daten = std::make_unique<QTemporaryDir>();
        QVERIFY(daten->isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(daten->path()));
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
        int gespeichert = 0;
        connect(&w->speicherung(), &speicherlauf::fertig, this, [&] { ++gespeichert; });
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_S, 's');
        QTRY_COMPARE_WITH_TIMEOUT(gespeichert, 1, 30000); // saved in the background
        const QByteArray text = lesen(ordner.filePath(QStringLiteral("feedback.html")));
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
        QVERIFY(a->abwarten(std::chrono::seconds(20))); // closing alone ends the capture
        QVERIFY2(uhr.elapsed() < 20000, qPrintable(QString::number(uhr.elapsed())));
        QVERIFY(a->normalizedsound());
        w.reset();
    }

    // Keys during a save act on the live points; the page holds the points of the moment s was
    // pressed, with the recording still being encoded then; an s during the save saves again after it.
    void speichernBlockiertKeineTasten()
    {
        AUDIO_NOETIG();
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        auto w = oeffnen(langsamerKonverter(3));
        QVERIFY(w);
        sitzung &s = w->zustand();
        int gespielt = 0;
        s.abspielen = [&](std::shared_ptr<const klang>) { ++gespielt; };
        std::vector<QByteArray> seiten;
        connect(&w->speicherung(), &speicherlauf::fertig, this, [&](const speicherergebnis &e) {
            QVERIFY2(e.geschrieben, qPrintable(e.meldung));
            seiten.push_back(lesen(ziel.filePath(QStringLiteral("feedback.html"))));
        });

        zeigerAuf(*w, {400, 300});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        QTest::qWait(400);
        taste(&w->flaeche(), QEvent::KeyRelease, Qt::Key_Control, strgLinks);
        const auto erste = s.p.aufnahme.at(0);
        const double ersteH = s.p.horizontal.at(0);
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_S, 's');
        QVERIFY(w->speicherung().laeuft());
        QVERIFY(!erste->fertig()); // the converter takes three seconds

        // Every key acts at once, while the save waits for the first recording.
        QElapsedTimer uhr;
        uhr.start();
        zeigerAuf(*w, {800, 500});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        QCOMPARE(s.p.anzahl(), 2);
        QTest::qWait(300);
        taste(&w->flaeche(), QEvent::KeyRelease, Qt::Key_Control, strgLinks);
        QVERIFY(!s.p.hell);
        const auto zweite = s.p.aufnahme.at(1);
        QTRY_VERIFY(zweite->normalizedsound());
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_W, 'w');
        QCOMPARE(gespielt, 1);
        zeigerAuf(*w, {400, 300});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_E, 'e');
        QCOMPARE(s.p.anzahl(), 1);
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Down, 0xff54);
        QCOMPARE(s.g.shift, -226LL);
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_S, 's');
        QVERIFY2(seiten.empty() && uhr.elapsed() < 2500, qPrintable(QString::number(uhr.elapsed())));

        QTRY_COMPARE_WITH_TIMEOUT(seiten.size(), std::size_t(2), 30000);
        QVERIFY(!w->speicherung().laeuft());
        const auto audio = [](const QByteArray &seite, const std::shared_ptr<aufnahme> &a) {
            return seite.count("<audio id=") == 1 && a->dataurl()
                   && seite.contains(QByteArray("<audio id=\"0\" onended = \"s0 = 1; anpassen();\" src=\"" + *a->dataurl() + "\"></audio>\n"));
        };
        // The first page: the point removed meanwhile, with its recording; the second: the point added.
        QVERIFY(audio(seiten[0], erste));
        QVERIFY(seiten[0].contains(QByteArray("  px[0] = Math.floor(" + zahltext(ersteH) + " * t.width);\n")));
        QVERIFY(audio(seiten[1], zweite));
        QVERIFY(seiten[1].contains(QByteArray("  px[0] = Math.floor(" + zahltext(s.p.horizontal.at(0)) + " * t.width);\n")));
        QCOMPARE(s.p.anzahl(), 1);
    }

    // Closing during a save: the window goes at once, the page is written, and then the event
    // loop ends as at the program's end. A save that fails brings the window back with its points
    // and the message instead.
    void schliessenWaehrendSpeichern_data()
    {
        QTest::addColumn<bool>("ordnerDa");
        QTest::newRow("gespeichert") << true;
        QTest::newRow("Ordner fehlt") << false;
    }
    void schliessenWaehrendSpeichern()
    {
        QFETCH(bool, ordnerDa);
        QTemporaryDir basis;
        QVERIFY(basis.isValid());
        const QString ziel = basis.filePath(QStringLiteral("arbeit"));
        QVERIFY(QDir().mkpath(ziel));
        QVERIFY(QDir::setCurrent(ziel));
        // Points without a worker get a silent recording, encoded while saving by the slow converter.
        auto w = oeffnen(langsamerKonverter(2));
        QVERIFY(w);
        w->zustand().neueAufnahme = [] { return std::shared_ptr<aufnahme>(); };
        punktSetzen(*w, {400, 300});
        if (!ordnerDa)
            QVERIFY(QDir(ziel).removeRecursively());

        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_S, 's');
        QTest::qWait(200);
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
        QVERIFY(w->speicherung().laeuft());
        const QString seite = QDir(ziel).filePath(QStringLiteral("feedback.html"));
        if (ordnerDa) {
            // The event loop of the program: it ends by itself once the page is written.
            bool notbremse = false;
            QTimer::singleShot(20000, qApp, [&] { notbremse = true; QCoreApplication::quit(); });
            QApplication::exec();
            QVERIFY(!notbremse);
            QVERIFY(!w->speicherung().laeuft());
            QCOMPARE(lesen(seite).count("<audio id="), 1);
            QVERIFY(!w->isVisible());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 20000);
        QMessageBox *m = nullptr;
        QTRY_VERIFY(m = offen<QMessageBox>(w.get()));
        QVERIFY2(m->text().contains(QStringLiteral("Den Ordner „%1“ gibt es nicht").arg(ziel)), qPrintable(m->text()));
        QCOMPARE(w->zustand().p.anzahl(), 1);
        m->reject();
    }

    // A folder that cannot take the page: the message offers another folder, and the page goes there.
    void anderenOrdnerWaehlen_data()
    {
        QTest::addColumn<ordnerfall>("fall");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("gelöscht") << ordnerfall::geloescht << "gibt es nicht";
        QTest::newRow("schreibgeschützt") << ordnerfall::schreibgeschuetzt << "schreibgeschützt";
        QTest::newRow("fremde Verknüpfung") << ordnerfall::fremdeVerknuepfung << "einem anderen Benutzer gehört";
    }
    void anderenOrdnerWaehlen()
    {
        QFETCH(ordnerfall, fall);
        QFETCH(QString, meldung);
        QTemporaryDir basis;
        QVERIFY(basis.isValid());
        const QString arbeit = basis.filePath(QStringLiteral("arbeit"));
        const QString anderer = basis.filePath(QStringLiteral("anderer Ordner"));
        QVERIFY(QDir().mkpath(arbeit) && QDir().mkpath(anderer));
        const QString fremdesZiel = basis.filePath(QStringLiteral("meine Datei"));
        bool eingehaengt = false;
        const auto aushaengen = qScopeGuard([&] {
            QDir::setCurrent(ordner.path());
            if (eingehaengt)
                umount2(arbeit.toLocal8Bit().constData(), MNT_DETACH);
        });
        if (fall == ordnerfall::schreibgeschuetzt) {
            if (!eigeneMounts)
                QSKIP("Ein schreibgeschützter Ordner braucht einen eigenen Mount-Namensraum (root).");
            QVERIFY(mount("tmpfs", arbeit.toLocal8Bit().constData(), "tmpfs", MS_RDONLY, "size=64k") == 0);
            eingehaengt = true;
        }
        if (fall == ordnerfall::fremdeVerknuepfung) {
            if (geteuid() != 0)
                QSKIP("Eine Verknüpfung, die einem anderen Benutzer gehört, kann nur root anlegen.");
            QFile f(fremdesZiel);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("eigene Daten") > 0);
            f.close();
            const QByteArray link = QFile::encodeName(QDir(arbeit).filePath(QStringLiteral("feedback.html")));
            QVERIFY(QFile::link(fremdesZiel, QFile::decodeName(link)));
            QVERIFY(lchown(link.constData(), 65534, 65534) == 0);
        }
        QVERIFY(QDir::setCurrent(arbeit));
        auto w = oeffnen(QStringLiteral("ffmpeg"));
        QVERIFY(w);
        w->zustand().neueAufnahme = [] { return std::shared_ptr<aufnahme>(); };
        punktSetzen(*w, {400, 300});
        if (fall == ordnerfall::geloescht)
            QVERIFY(QDir(arbeit).removeRecursively());

        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_S, 's');
        QMessageBox *m = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(m = offen<QMessageBox>(w.get()), 20000);
        QVERIFY2(m->text().contains(meldung), qPrintable(m->text()));
        QVERIFY2(m->text().contains(QStringLiteral("Die Punkte bleiben erhalten.")), qPrintable(m->text()));
        QPushButton *waehlen = nullptr;
        for (QAbstractButton *b : m->buttons())
            if (b->text() == QStringLiteral("Anderen Ordner wählen …"))
                waehlen = qobject_cast<QPushButton *>(b);
        QVERIFY(waehlen);
        waehlen->click();

        QFileDialog *d = nullptr;
        QTRY_VERIFY(d = offen<QFileDialog>(w.get()));
        auto *feld = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(feld);
        feld->setText(anderer);
        QTest::keyClick(feld, Qt::Key_Return);
        const QString seite = QDir(anderer).filePath(QStringLiteral("feedback.html"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(seite), 20000);
        QTRY_VERIFY(!w->speicherung().laeuft());
        QCOMPARE(lesen(seite).count("<audio id="), 1);
        QCOMPARE(w->zustand().p.anzahl(), 1);
        if (fall == ordnerfall::fremdeVerknuepfung)
            QCOMPARE(lesen(fremdesZiel), QByteArray("eigene Daten"));

        // The next s goes to the chosen folder as well.
        QVERIFY(QFile::remove(seite));
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_S, 's');
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(seite), 20000);
    }

    // A file name in a message is shown as typed, markup and all: at start and after a save.
    void namenAlsText_data()
    {
        QTest::addColumn<bool>("beimStart");
        QTest::newRow("beim Start") << true;
        QTest::newRow("nach dem Speichern") << false;
    }
    void namenAlsText()
    {
        QFETCH(bool, beimStart);
        const QString name = QStringLiteral("<b>BOLD<i>x.png");
        QLabel *label = nullptr;
        QString text;
        if (beimStart) {
            QTimer::singleShot(0, this, [&] {
                QTRY_VERIFY(QApplication::activeModalWidget());
                auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QVERIFY(m);
                label = m->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
                text = label ? label->text() : QString();
                QVERIFY(label && alsText(label));
                m->accept();
            });
            meldungZeigen(meldungsart::warnung, QStringLiteral("„%1“ ist kein Bild.").arg(name));
            QVERIFY(text.contains(name));
            return;
        }
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        const QString bild = bildSchreiben(ziel, name, {400, 300}, Qt::darkGreen);
        auto w = oeffnen(QStringLiteral("ffmpeg"), {bild});
        QVERIFY(w);
        w->zustand().neueAufnahme = [] { return std::shared_ptr<aufnahme>(); };
        punktSetzen(*w, {400, 300});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_S, 's');
        QMessageBox *m = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(m = offen<QMessageBox>(w.get()), 20000);
        label = m->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QVERIFY2(label->text().contains(QStringLiteral("Foto 1 (%1) gab es keine Aufnahme").arg(name)), qPrintable(label->text()));
        QVERIFY(alsText(label));
        m->accept();
    }

    // Closing with points that are in no page: the question, its buttons and their keys. Nothing
    // is asked when nothing changed.
    void schliessfrage_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<int>("mit");
        QTest::addColumn<bool>("geschlossen");
        QTest::addColumn<bool>("seite");
        QTest::newRow("Return: Speichern") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << true;
        QTest::newRow("Alt+S: Speichern") << int(Qt::Key_S) << int(Qt::AltModifier) << true << true;
        QTest::newRow("Alt+V: Verwerfen") << int(Qt::Key_V) << int(Qt::AltModifier) << true << false;
        QTest::newRow("Escape: Abbrechen") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false << false;
        QTest::newRow("Alt+A: Abbrechen") << int(Qt::Key_A) << int(Qt::AltModifier) << false << false;
    }
    void schliessfrage()
    {
        QFETCH(int, taste);
        QFETCH(int, mit);
        QFETCH(bool, geschlossen);
        QFETCH(bool, seite);
        AUDIO_NOETIG();
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        {
            auto unveraendert = oeffnen();
            QVERIFY(unveraendert);
            QVERIFY(!unveraendert->ungespeichert());
            QVERIFY(unveraendert->close());
            QVERIFY(!unveraendert->schliessfrage());
        }

        auto w = oeffnen();
        QVERIFY(w);
        punktSetzen(*w, {400, 300});
        QVERIFY(w->ungespeichert());
        QTRY_VERIFY_WITH_TIMEOUT(einJournal().punkte.size() == 1, 20000);
        QVERIFY(!w->close());
        QMessageBox *f = w->schliessfrage();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->windowTitle(), QStringLiteral("Klangmal"));
        QCOMPARE(f->text(), QStringLiteral("Ihre Kommentare sind noch nicht gespeichert. Vor dem Schließen als feedback.html speichern?"));
        QStringList knoepfe;
        for (QAbstractButton *k : f->buttons())
            knoepfe << k->text();
        knoepfe.sort();
        QCOMPARE(knoepfe, (QStringList{QStringLiteral("&Abbrechen"), QStringLiteral("&Speichern"), QStringLiteral("&Verwerfen")}));
        QCOMPARE(f->defaultButton()->text(), QStringLiteral("&Speichern"));
        QCOMPARE(f->escapeButton()->text(), QStringLiteral("&Abbrechen"));
        // Closing again while it waits brings no second question.
        QVERIFY(!w->close());
        QCOMPARE(w->schliessfrage(), f);

        QApplication::setActiveWindow(f); // the offscreen platform does not activate it by itself
        QVERIFY(QTest::qWaitForWindowActive(f));
        QTest::keyClick(f, Qt::Key(taste), Qt::KeyboardModifiers(mit));
        QTRY_VERIFY(!w->schliessfrage());
        const QString pfad = ziel.filePath(QStringLiteral("feedback.html"));
        if (seite) {
            QTRY_VERIFY_WITH_TIMEOUT(!w->speicherung().laeuft() && QFile::exists(pfad), 20000);
            QCOMPARE(lesen(pfad).count("<audio id="), 1);
        }
        QTest::qWait(100);
        QCOMPARE(w->isVisible(), !geschlossen);
        QCOMPARE(QFile::exists(pfad), seite);
        QCOMPARE(w->ungespeichert(), !seite);
        // The journal goes with the work saved or discarded, and stays while the window does.
        QTRY_COMPARE(journale().size(), geschlossen ? 0 : 1);
    }

    // A silent microphone: the notice shows for a few seconds, takes neither focus nor keys, and
    // keeps clear of the points; the points stay.
    void stummeAufnahme()
    {
        AUDIO_NOETIG();
        auto w = oeffnen();
        QVERIFY(w);
        sitzung &s = w->zustand();
        hinweis &h = w->hinweisfeld();
        QVERIFY(!h.isVisible());
        zeigerAuf(*w, {400, 300});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        QTest::qWait(600);
        taste(&w->flaeche(), QEvent::KeyRelease, Qt::Key_Control, strgLinks);
        QTRY_VERIFY_WITH_TIMEOUT(h.isVisible(), 10000);
        QVERIFY(s.p.aufnahme[0]->stumm());
        QCOMPARE(h.text(), QStringLiteral("Die Aufnahme ist stumm – ist das Mikrofon eingeschaltet?"));
        QVERIFY(!h.hasFocus() && h.focusPolicy() == Qt::NoFocus && h.testAttribute(Qt::WA_TransparentForMouseEvents));
        const int r = punktradius(s) + 2;
        const auto kreis = [&](int i) { return QRect(int(l2ax(s, i)) - r, int(l2ay(s, i)) - r, 2 * r + 1, 2 * r + 1); };
        QVERIFY(!h.geometry().intersects(kreis(0)));
        QVERIFY(h.geometry().bottom() > w->height() / 2);

        // Keys act while it shows: a point placed where it lies sends it to the other edge.
        zeigerAuf(*w, {900, h.geometry().center().y()});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        QCOMPARE(s.p.anzahl(), 2);
        QVERIFY(!h.geometry().intersects(kreis(1)));
        QVERIFY(h.geometry().top() < w->height() / 2);
        taste(&w->flaeche(), QEvent::KeyRelease, Qt::Key_Control, strgLinks);
        QTRY_VERIFY_WITH_TIMEOUT(s.p.aufnahme[1]->fertig(), 20000);
        QVERIFY(!h.geometry().intersects(kreis(0)) && !h.geometry().intersects(kreis(1)));

        // It goes by itself; the points stay, and a sound does not bring it.
        QTRY_VERIFY_WITH_TIMEOUT(!h.isVisible(), 2 * hinweis::dauerMs + 2000);
        QCOMPARE(s.p.anzahl(), 2);
        audiotest::einspielen ton(audiotest::sinus(440, 1.5));
        QTest::qWait(300);
        zeigerAuf(*w, {800, 150});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        QTest::qWait(800);
        taste(&w->flaeche(), QEvent::KeyRelease, Qt::Key_Control, strgLinks);
        QTRY_VERIFY_WITH_TIMEOUT(s.p.aufnahme[2]->fertig(), 20000);
        QVERIFY(!s.p.aufnahme[2]->stumm());
        QTest::qWait(200);
        QVERIFY(!h.isVisible());
    }

    // Every finished recording and every removal reaches the journal in the data folder; a save
    // starts it anew with the page as its source.
    void journalImFenster()
    {
        AUDIO_NOETIG();
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        auto w = oeffnen();
        QVERIFY(w);
        sitzung &s = w->zustand();
        QVERIFY(journale().isEmpty());
        punktSetzen(*w, {400, 300});
        punktSetzen(*w, {800, 300});
        QTRY_VERIFY_WITH_TIMEOUT(einJournal().punkte.size() == 2, 20000);
        journalinhalt j = einJournal();
        QCOMPARE(j.quellen.size(), size_t(2));
        QCOMPARE(j.quellen[1].pfad, QFileInfo(bilder[1]).absoluteFilePath());
        QCOMPARE(j.punkte[1].horizontal, s.p.horizontal[1]);
        QCOMPARE(QByteArray("data:audio/mp3;base64," + j.punkte[1].mp3.toBase64()), *s.p.aufnahme[1]->dataurl());

        zeigerAuf(*w, {400, 300});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_E, 'e');
        QTRY_VERIFY(einJournal().punkte.size() == 1);
        QCOMPARE(einJournal().punkte[0].horizontal, s.p.horizontal[0]);

        int gespeichert = 0;
        connect(&w->speicherung(), &speicherlauf::fertig, this, [&] { ++gespeichert; });
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_S, 's');
        QTRY_COMPARE_WITH_TIMEOUT(gespeichert, 1, 20000);
        QVERIFY(!w->ungespeichert());
        QTRY_VERIFY(journale().isEmpty());

        punktSetzen(*w, {600, 500});
        QVERIFY(w->ungespeichert());
        QTRY_VERIFY_WITH_TIMEOUT(einJournal().punkte.size() == 1, 20000);
        j = einJournal();
        QCOMPARE(j.quellen.size(), size_t(1));
        QCOMPARE(j.quellen[0].pfad, ziel.filePath(QStringLiteral("feedback.html")));
        QCOMPARE(j.quellen[0].fotos, 2);
        QCOMPARE(j.quellen[0].punkte, 1);
        QCOMPARE(j.punkte[0].kennung, quint64(1 + 2)); // above the page's point, by its place in the session

        // Ended by a signal rather than closed: the journal keeps the work.
        w.reset();
        QCOMPARE(einJournal().punkte.size(), size_t(1));
    }

    // A restored session opens as unsaved work; its recordings play and go into the page, the one
    // kept as MP3 byte for byte, and the new journal holds them from the start.
    void wiederhergestellteSitzung()
    {
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        const kodierergebnis mp3 = alsMp3(klang{audiotest::sinus(440, 0.5)}, QString(), std::chrono::seconds(30));
        QVERIFY(!mp3.mp3.isEmpty());
        const std::vector<qint16> samples = audiotest::sinus(660, 0.5);
        sitzungsbeginn b;
        b.ungespeichert = true;
        b.aufnahmen = {{0, 1, 0.5, 0.25, gruenDunkel, mp3.mp3, {}},
                       {0, 0, 0.25, 0.5, rotDunkel, {}, QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 2))}};
        auto w = std::make_unique<arbeitsfenster>(fotolisteLaden(bilder, nullptr), QString(), QSize(1920, 1080), std::move(b));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(w->ungespeichert());
        sitzung &s = w->zustand();
        QCOMPARE(s.p.anzahl(), 2);
        QCOMPARE(s.p.farbe[0], gruenDunkel);
        QTRY_VERIFY_WITH_TIMEOUT(s.p.aufnahme[0]->fertig() && s.p.aufnahme[1]->fertig(), 20000);
        QVERIFY(std::abs(audiotest::frequenz(s.p.aufnahme[0]->normalizedsound()->samples) - 440) < 15);
        QCOMPARE(s.p.aufnahme[1]->normalizedsound()->samples, samples);
        QTRY_VERIFY(einJournal().punkte.size() == 2);
        QCOMPARE(einJournal().punkte[0].mp3, mp3.mp3);

        int gespeichert = 0;
        connect(&w->speicherung(), &speicherlauf::fertig, this, [&] { ++gespeichert; });
        zeigerAuf(*w, {10, 10});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_S, 's');
        QTRY_COMPARE_WITH_TIMEOUT(gespeichert, 1, 20000);
        const QByteArray text = lesen(ziel.filePath(QStringLiteral("feedback.html")));
        QVERIFY(text.contains(QByteArray("<audio id=\"0\" onended = \"s0 = 1; anpassen();\" src=\"" + mp3DataUrl(mp3.mp3) + "\"></audio>")));
        QCOMPARE(text.count("<audio id="), 2);
        QVERIFY(!w->ungespeichert());
        QVERIFY(w->close());
    }
};

QTEST_MAIN(test_arbeitsfenster)
#include "test_arbeitsfenster.moc"
