// The working window on the offscreen platform, driven with real Qt key events carrying the
// native codes that X11 sends, and with the real recording worker where a sound device exists:
// what the keys reach, what is painted, and the boxes. The session's own rules are tested
// without a window in tests/ablauf/test_arbeitssitzung.cpp.
#include "audiotest.h"
#include "datei.h"
#include "journale.h"
#include "sitzungsumgebung.h"

#include "ablauf/tonaufnahme.h"
#include "bild/bildspeicher.h"
#include "bild/fotoladen.h"
#include "fenster/arbeitsfenster.h"
#include "fenster/dialoge.h"
#include "fenster/hinweis.h"
#include "fenster/leinwand.h"
#include "modell/geometrie.h"
#include "modell/kommentartasten.h"
#include "ton/audiosystem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace fenster;

namespace {

// Both Ctrl keys arrive as Qt::Key_Control and both Shift keys as Qt::Key_Shift, so only these X11
// key symbols tell left from right. The tests need the difference because only the left keys place
// points.
constexpr quint32 strgLinks = 0xffe3, strgRechts = 0xffe4, shiftLinks = 0xffe1;

// Sends the event straight to the widget and returns once it is handled, so a caller can check the
// session's state on the next line. The symbol travels as the event's native virtual key; the scan
// code stays 0 and there is no text.
void taste(QWidget *ziel, QEvent::Type art, int key, quint32 symbol, bool wiederholt = false)
{
    QKeyEvent e(art, key, Qt::NoModifier, 0, symbol, 0, QString(), wiederholt);
    QApplication::sendEvent(ziel, &e);
}

// Key events carry no position, so a point lands where the cursor is. This must therefore run
// before the key press; p is in canvas coordinates.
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

// The visible child window of type T, if there is one.
template <class T> T *offen(QWidget *w)
{
    // Searches all descendants, not just direct children, and passes over hidden ones. The null
    // result while nothing is open lets the tests poll this inside QTRY_VERIFY until a box
    // appears.
    for (T *kind : w->findChildren<T *>())
        if (kind->isVisible())
            return kind;
    return nullptr;
}

// Whether a label shows its text as typed: markup in a file name stays text.
bool alsText(const QLabel *l)
{
    // With AutoText Qt decides by the content, so such a label counts only if Qt would not take
    // this very text for markup.
    return l->textFormat() == Qt::PlainText || (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text()));
}

// Why the folder refuses the page: it is removed after the window has opened, it is a read-only
// mount, or its feedback.html is already a link that belongs to another user.
enum class ordnerfall { geloescht, schreibgeschuetzt, fremdeVerknuepfung };

} // namespace

class test_arbeitsfenster : public QObject
{
    Q_OBJECT
    sitzungsumgebung umgebung;
    QTemporaryDir &ordner = umgebung.ordner;
    const QStringList &bilder = umgebung.bilder;
    std::unique_ptr<ton::audiosystem> audio;
    bool eigeneMounts = false; // a read-only folder needs a mount namespace of the test's own

    std::unique_ptr<arbeitsfenster> oeffnen(const QString &konverter = {}, const QStringList &dateien = {})
    {
        auto w = std::make_unique<arbeitsfenster>(bild::fotolisteLaden(dateien.isEmpty() ? bilder : dateien, nullptr), konverter,
                                                  QSize(1920, 1080));
        w->zeigenWennBereit();
        if (!QTest::qWaitFor([&] { return w->isVisible(); }, 30000) || !QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Before any thread of ours exists: a process with several threads cannot leave its mount namespace.
        eigeneMounts = unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        QVERIFY(umgebung.fotosAnlegen());
        audio = std::make_unique<ton::audiosystem>();
    }

    // Runs before each data row too. The close question test counts journals and so depends on
    // none being left over from an earlier row.
    void init() { QVERIFY(umgebung.neueDaten()); }

    void startgeometrieUndLeinwand()
    {
        auto w = oeffnen();
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(1344, 756));
        QCOMPARE(w->pos(), QPoint(288, 129));
        QCOMPARE(w->windowTitle(), QStringLiteral("feedback.html[*] – Klangmal")); // the page the next s writes
        QVERIFY(!w->isWindowModified());
        QVERIFY(!w->windowIcon().isNull());
        QCOMPARE(w->flaeche().size(), w->size());
        w->resize(900, 500);
        QTRY_COMPARE(w->flaeche().size(), QSize(900, 500));
    }

    void spalteMitLuecke()
    {
        auto w = oeffnen();
        QVERIFY(w);
        modell::spaltenansicht &v = w->ansicht();
        QCOMPARE(v.hoehen[0], 1008);
        QCOMPARE(v.hoehen[1], 1792);
        QCOMPARE(modell::fotooben(v, 1), 1009LL);
        v.shift = -1000; // row 8 is the gap row below photo 0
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
        QTest::newRow("linke Strg") << strgLinks << 1 << modell::rotHell << modell::rotDunkel;
        QTest::newRow("linke Shift") << shiftLinks << 1 << modell::gruenHell << modell::gruenDunkel;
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
        const modell::sitzung &s = w->zustand();
        modell::spaltenansicht &v = w->ansicht();
        QCOMPARE(s.p.anzahl(), punkte);
        if (!punkte)
            return;
        QCOMPARE(modell::fuellung(s.p, v, 0), hell);
        QCOMPARE(modell::l2ax(v, s.p, 0), 400LL);
        QCOMPARE(modell::l2ay(v, s.p, 0), 300LL);
        taste(&w->flaeche(), QEvent::KeyPress, key, symbol, true); // the platform's repeats place nothing
        taste(&w->flaeche(), QEvent::KeyRelease, key, symbol, true);
        QVERIFY(s.p.laufend());
        QCOMPARE(s.p.anzahl(), 1);
        taste(&w->flaeche(), QEvent::KeyRelease, key, symbol);
        QVERIFY(!s.p.laufend());
        QCOMPARE(modell::fuellung(s.p, v, 0), dunkel);
        QCOMPARE(s.p.farbe(0), dunkel);
    }

    // Strg held for a shortcut: the key or the wheel with it takes the press's point away and
    // does the shortcut's job (z undoes, y redoes); Strg with the wheel does nothing more, the
    // column stays. Umschalt with a letter places no green point either.
    void kuerzelStattKommentar_data()
    {
        QTest::addColumn<QString>("was");
        QTest::addColumn<int>("punkte"); // afterwards, of the one set before
        QTest::newRow("Strg+Z") << "z" << 0;
        QTest::newRow("Strg+Y") << "y" << 1;
        QTest::newRow("Strg+Rad") << "rad" << 1;
        QTest::newRow("Strg+Pfeil") << "pfeil" << 1;
        QTest::newRow("Umschalt+A") << "A" << 1;
    }
    void kuerzelStattKommentar()
    {
        QFETCH(QString, was);
        auto w = oeffnen();
        QVERIFY(w);
        w->ablauf().aufnahmeQuelleSetzen([] { return std::shared_ptr<modell::aufnahmegriff>(); });
        punktSetzen(*w, {300, 300});
        const bool umschalt = was == u"A";
        zeigerAuf(*w, {800, 500});
        taste(&w->flaeche(), QEvent::KeyPress, umschalt ? Qt::Key_Shift : Qt::Key_Control, umschalt ? shiftLinks : strgLinks);
        QCOMPARE(w->zustand().p.anzahl(), 2); // placed at once: a plain hold records as before
        const Qt::KeyboardModifiers m = umschalt ? Qt::ShiftModifier : Qt::ControlModifier;
        if (was == u"rad") {
            QWheelEvent rad(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton, m,
                            Qt::NoScrollPhase, false);
            QApplication::sendEvent(w.get(), &rad);
        } else {
            const int key = was == u"z" ? Qt::Key_Z : was == u"y" ? Qt::Key_Y : was == u"A" ? Qt::Key_A : Qt::Key_Down;
            QKeyEvent k(QEvent::KeyPress, key, m, 0, 0, 0);
            QApplication::sendEvent(&w->flaeche(), &k);
        }
        QVERIFY(!w->zustand().p.laufend());
        QTEST(w->zustand().p.anzahl(), "punkte");
        QCOMPARE(w->ansicht().shift, 0LL);
        taste(&w->flaeche(), QEvent::KeyRelease, umschalt ? Qt::Key_Shift : Qt::Key_Control, umschalt ? shiftLinks : strgLinks);
        QTEST(w->zustand().p.anzahl(), "punkte");
    }

    void fokusVerlustBeendetAufnahme()
    {
        auto w = oeffnen();
        QVERIFY(w);
        QApplication::setActiveWindow(w.get());
        QTRY_VERIFY(w->isActiveWindow());
        zeigerAuf(*w, {400, 300});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        QVERIFY(w->zustand().p.laufend());
        QWidget anderes;
        anderes.show();
        QApplication::setActiveWindow(&anderes);
        QTRY_VERIFY(!w->zustand().p.laufend());
        QCOMPARE(modell::fuellung(w->zustand().p, w->ansicht(), 0), modell::rotDunkel);
    }

    void scrollTastenUndRad()
    {
        auto w = oeffnen();
        QVERIFY(w);
        modell::spaltenansicht &v = w->ansicht();
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Down, 0xff54);
        QCOMPARE(v.shift, -226LL);
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Up, 0xff52);
        QCOMPARE(v.shift, 0LL);
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Space, 0x20);
        QCOMPARE(v.shift, -680LL); // 0.9 × 756
        QWheelEvent rad(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.get(), &rad); // only spontaneous wheel events travel up from the canvas
        QCOMPARE(v.shift, -906LL);
    }

    // The watcher notices a new width within a tick and lays photos and points out again.
    void breitenwechsel()
    {
        auto w = oeffnen();
        QVERIFY(w);
        const modell::sitzung &s = w->zustand();
        modell::spaltenansicht &v = w->ansicht();
        zeigerAuf(*w, {672, 300});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        taste(&w->flaeche(), QEvent::KeyRelease, Qt::Key_Control, strgLinks);
        QCOMPARE(s.p.anzahl(), 1);
        w->waechterStarten();
        v.shift = -678;
        w->resize(1000, 756);
        QTRY_COMPARE_WITH_TIMEOUT(v.shift, -504LL, 1500);
        QCOMPARE(v.breite, 1000);
        QCOMPARE(v.hoehen[1], 1333);
        QCOMPARE(modell::l2ax(v, s.p, 0), 500LL);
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
        arbeitsfenster w(bild::fotolisteLaden({panorama, bilder[0]}, nullptr), QString(), QSize(1920, 1080));
        QCOMPARE(w.flaeche().sichtbareFotos(), (std::vector<int>{0, 1}));
        QTRY_VERIFY_WITH_TIMEOUT(w.bilder().istBereit(), 30000);
        QVERIFY(!w.bilder().scharf(0));
        QVERIFY(w.bilder().scharf(1));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY_WITH_TIMEOUT(w.bilder().scharf(0), 30000);
        QCOMPARE(w.flaeche().grab().toImage().pixelColor(600, 30), QColor(40, 120, 60));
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
        w->ablauf().aufnahmeQuelleSetzen([] { return std::shared_ptr<modell::aufnahmegriff>(); });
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
        QTRY_VERIFY(!w->ablauf().speicherung().laeuft());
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
            meldungZeigen(ablauf::meldungsart::warnung, QStringLiteral("„%1“ ist kein Bild.").arg(name));
            QVERIFY(text.contains(name));
            return;
        }
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        QVERIFY(QDir::setCurrent(ziel.path()));
        const QString bild = bildSchreiben(ziel, name, {400, 300}, Qt::darkGreen);
        auto w = oeffnen(QStringLiteral("ffmpeg"), {bild});
        QVERIFY(w);
        w->ablauf().aufnahmeQuelleSetzen([] { return std::shared_ptr<modell::aufnahmegriff>(); });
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
        // This local hides the helper function of the same name, so the rest of the test presses
        // keys through punktSetzen and QTest::keyClick.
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
            QVERIFY(!unveraendert->ablauf().ungespeichert());
            QVERIFY(unveraendert->close());
            QVERIFY(!unveraendert->schliessfrage());
        }

        auto w = oeffnen();
        QVERIFY(w);
        punktSetzen(*w, {400, 300});
        QVERIFY(w->ablauf().ungespeichert());
        // The journal is written in the background. Waiting until it holds the point gives the
        // count at the end something to remove or to keep.
        QTRY_VERIFY_WITH_TIMEOUT(einJournal().punkte.size() == 1, 20000);
        // close() refuses at once and leaves the question open without blocking, so the test can
        // go on to inspect it.
        QVERIFY(!w->close());
        QMessageBox *f = w->schliessfrage();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->windowTitle(), QStringLiteral("Klangmal"));
        QCOMPARE(f->text(), QStringLiteral("Ihre Kommentare sind noch nicht gespeichert. Vor dem Schließen als feedback.html speichern?"));
        QStringList knoepfe;
        for (QAbstractButton *k : f->buttons())
            knoepfe << k->text();
        // The order of the buttons depends on the platform's style, so only their texts are
        // compared.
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
            QTRY_VERIFY_WITH_TIMEOUT(!w->ablauf().speicherung().laeuft() && QFile::exists(pfad), 20000);
            QCOMPARE(lesen(pfad).count("<audio id="), 1);
        }
        // Discarding and cancelling leave no file to wait for; the pause gives a page written by
        // mistake time to appear before its absence is checked.
        QTest::qWait(100);
        QCOMPARE(w->isVisible(), !geschlossen);
        QCOMPARE(QFile::exists(pfad), seite);
        // Only a save clears the unsaved state. After discarding it remains set, although the
        // window has closed.
        QCOMPARE(w->ablauf().ungespeichert(), !seite);
        // The journal goes with the work saved or discarded, and stays while the window does.
        QTRY_COMPARE(journale().size(), geschlossen ? 0 : 1);
    }

    // Left Ctrl too close to a point: the notice says so, once for the held key and its repeats;
    // a press that places a point brings none.
    void setztNichtsSagtWarum()
    {
        AUDIO_NOETIG();
        auto w = oeffnen();
        QVERIFY(w);
        const modell::sitzung &s = w->zustand();
        hinweis &h = w->hinweisfeld();
        audiotest::einspielen ton(audiotest::sinus(440, 2.0));
        zeigerAuf(*w, {400, 300});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        QTest::qWait(300);
        taste(&w->flaeche(), QEvent::KeyRelease, Qt::Key_Control, strgLinks);
        QCOMPARE(s.p.anzahl(), 1);
        QVERIFY(!h.isVisible());

        zeigerAuf(*w, {425, 300});
        QSignalSpy hinweise(&w->ablauf(), &ablauf::arbeitssitzung::hinweis);
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        for (int i = 0; i < 3; ++i)
            taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks, true);
        QVERIFY(h.isVisible());
        QCOMPARE(h.text(), QStringLiteral("Zu nah an Punkt 1 – etwas weiter weg halten"));
        taste(&w->flaeche(), QEvent::KeyRelease, Qt::Key_Control, strgLinks);
        QCOMPARE(hinweise.size(), 1);
        QCOMPARE(s.p.anzahl(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(ablauf::arbeiterVon(s.p.aufnahme(0))->fertig(), 20000);
    }

    // A silent microphone: the notice shows for a few seconds, takes neither focus nor keys, and
    // keeps clear of the points; the points stay.
    void stummeAufnahme()
    {
        AUDIO_NOETIG();
        auto w = oeffnen();
        QVERIFY(w);
        const modell::sitzung &s = w->zustand();
        modell::spaltenansicht &v = w->ansicht();
        hinweis &h = w->hinweisfeld();
        QVERIFY(!h.isVisible());
        zeigerAuf(*w, {400, 300});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        QTest::qWait(600);
        taste(&w->flaeche(), QEvent::KeyRelease, Qt::Key_Control, strgLinks);
        QTRY_VERIFY_WITH_TIMEOUT(h.isVisible(), 10000);
        QVERIFY(ablauf::arbeiterVon(s.p.aufnahme(0))->stumm());
        QCOMPARE(h.text(), QStringLiteral("Die Aufnahme ist stumm – ist das Mikrofon eingeschaltet?"));
        QVERIFY(!h.hasFocus() && h.focusPolicy() == Qt::NoFocus && h.testAttribute(Qt::WA_TransparentForMouseEvents));
        const int r = modell::punktradius(v) + 2;
        const auto kreis = [&](int i) { return QRect(int(modell::l2ax(v, s.p, i)) - r, int(modell::l2ay(v, s.p, i)) - r, 2 * r + 1, 2 * r + 1); };
        QVERIFY(!h.geometry().intersects(kreis(0)));
        QVERIFY(h.geometry().bottom() > w->height() / 2);

        // Keys act while it shows: a point placed where it lies sends it to the other edge.
        zeigerAuf(*w, {900, h.geometry().center().y()});
        taste(&w->flaeche(), QEvent::KeyPress, Qt::Key_Control, strgLinks);
        QCOMPARE(s.p.anzahl(), 2);
        QVERIFY(!h.geometry().intersects(kreis(1)));
        QVERIFY(h.geometry().top() < w->height() / 2);
        taste(&w->flaeche(), QEvent::KeyRelease, Qt::Key_Control, strgLinks);
        QTRY_VERIFY_WITH_TIMEOUT(ablauf::arbeiterVon(s.p.aufnahme(1))->fertig(), 20000);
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
        QTRY_VERIFY_WITH_TIMEOUT(ablauf::arbeiterVon(s.p.aufnahme(2))->fertig(), 20000);
        QVERIFY(!ablauf::arbeiterVon(s.p.aufnahme(2))->stumm());
        QTest::qWait(200);
        QVERIFY(!h.isVisible());
    }


    // The right mouse button's menu: every action with its key, w and e greyed where no point
    // lies, and acting at the place where the menu was opened, not where the pointer goes after.
    void kontextmenue()
    {
        auto w = oeffnen();
        QVERIFY(w);
        w->ablauf().aufnahmeQuelleSetzen([] { return std::shared_ptr<modell::aufnahmegriff>(); });
        const QPoint punkt(400, 300);
        punktSetzen(*w, punkt);
        QCOMPARE(w->zustand().p.anzahl(), 1);
        QVERIFY(w->isWindowModified());

        const auto menueBei = [&](QPoint p) -> QMenu * {
            QContextMenuEvent e(QContextMenuEvent::Mouse, w->flaeche().mapTo(w.get(), p), w->flaeche().mapToGlobal(p));
            QApplication::sendEvent(w.get(), &e);
            QMenu *m = nullptr;
            (void)QTest::qWaitFor([&] { return (m = offen<QMenu>(w.get())) != nullptr; }, 5000);
            return m;
        };
        QMenu *m = menueBei(QPoint(900, 500));
        QVERIFY(m);
        QStringList eintraege;
        for (QAction *a : m->actions())
            if (!a->isSeparator())
                eintraege << a->text() + u'|' + a->shortcut().toString() + (a->isEnabled() ? QString() : QStringLiteral("|aus"));
        QCOMPARE(eintraege, (QStringList{QStringLiteral("Wiedergeben|W|aus"), QStringLiteral("Entfernen|E|aus"),
                                         QStringLiteral("Rückgängig|Ctrl+Z"), QStringLiteral("Wiederholen|Ctrl+Y"),
                                         QStringLiteral("Bilder hinzufügen…|Ctrl+O"), QStringLiteral("Speichern|S"),
                                         QStringLiteral("Speichern unter…|Ctrl+Shift+S"), QStringLiteral("Zum Verschicken speichern…|V"),
                                         QStringLiteral("Anleitung|F1"),
                                         QStringLiteral("Schließen|Alt+F4")}));
        m->close();

        m = menueBei(punkt);
        QVERIFY(m);
        zeigerAuf(*w, QPoint(900, 500)); // the pointer moves on to the entry
        QAction *entfernen = m->actions().at(1);
        QVERIFY(entfernen->isEnabled());
        entfernen->trigger();
        QCOMPARE(w->zustand().p.anzahl(), 0);
        QTRY_VERIFY(!offen<QMenu>(w.get()));
    }

    // The notice after a save in a window too narrow for it in one line: it wraps only between
    // its words, never inside the page's name or its folder.
    void notizOhneUmbruchImNamen()
    {
        QTemporaryDir ziel;
        QVERIFY(ziel.isValid());
        const QString tief = ziel.filePath(QStringLiteral("Schule/Klasse 7b/Deutsch-Aufsätze/Lea-Marie"));
        QVERIFY(QDir().mkpath(tief));
        auto w = oeffnen(QStringLiteral("ffmpeg"));
        QVERIFY(w);
        w->resize(520, w->height());
        w->ablauf().speichernUnter(tief + QStringLiteral("/feedback-Lea-Marie-Sommerferien-Aufsatz.html"));
        hinweis &h = w->hinweisfeld();
        QTRY_VERIFY_WITH_TIMEOUT(h.isVisible() && h.text().startsWith(QStringLiteral("Gespeichert")), 20000);
        const QString text = h.text();
        QTextLayout satz(text, h.font());
        QTextOption wie;
        wie.setWrapMode(QTextOption::WordWrap);
        satz.setTextOption(wie);
        // The label's width for its text: the style sheet's padding of 16 on either side.
        const int breite = h.contentsRect().width() - 32;
        satz.beginLayout();
        QList<int> anfaenge;
        for (QTextLine z = satz.createLine(); z.isValid(); z = satz.createLine()) {
            z.setLineWidth(breite);
            anfaenge << z.textStart();
        }
        satz.endLayout();
        QVERIFY2(anfaenge.size() > 1, qPrintable(QString::number(breite))); // it does wrap
        for (int a : anfaenge.mid(1))
            QVERIFY2(text[a - 1] == u' ', qPrintable(text.left(a).remove(QChar(u'\u2060'))));
    }
};

QTEST_MAIN(test_arbeitsfenster)
#include "test_arbeitsfenster.moc"
