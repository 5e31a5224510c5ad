// The ways in and out, with the real program on the X display (scripts/dienste.sh: xvfb_starten)
// as a menu user meets them: „Bilder öffnen…“ and Strg+O in the instruction window, files dropped
// there and onto the working window by a drag source of the test's own (ziehquelle, as a file
// manager drags), Strg+O to add, „Speichern unter…“ by its key and through the context menu, the
// title with the page's name and the mark of unsaved work. The file dialogs are driven by their keys.
#include "datei.h"
#include "xdialog.h"
#include "xprogramm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace xprogramm;

namespace {

// The photos of a page: one data URL each.
int fotosDerSeite(const QString &pfad)
{
    return int(lesen(pfad).count(".src = \"data:image/"));
}

} // namespace

class test_oeffnen_x11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner; // the working folder, with foto.png
    std::unique_ptr<QTemporaryDir> daten;
    QString zweites;                       // a second photo, in the working folder

    std::unique_ptr<programm> starten(const QStringList &argumente)
    {
        auto p = std::make_unique<programm>(QStringLiteral(KLANGMAL_PROGRAMM), argumente, ordner->path(), daten->path());
        return p->gestartet ? std::move(p) : nullptr;
    }

    // Started with `argumente`, once its working window shows: its id and place.
    std::unique_ptr<programm> arbeitStarten(const QStringList &argumente, QString &arbeit, QRect &ort)
    {
        auto p = starten(argumente);
        return p && arbeitsfensterFinden(*p, arbeit, ort) ? std::move(p) : nullptr;
    }

    // The instruction window of `p` once it shows: its id and place.
    bool anleitungFinden(programm &p, QString &fenster, QRect &ort)
    {
        if (!p.fensterZahl(1))
            return false;
        fenster = p.fenster().front();
        ort = geometrie(fenster);
        return ort.size() == QSize(640, 536) && fokus(fenster);
    }

    // Ends the program through its window, answering the close question with „Verwerfen“ when it comes.
    bool beenden(programm &p, const QString &fenster)
    {
        if (!schliessen(fenster))
            return false;
        if (!p.p.waitForFinished(3000)) {
            const QString frage = p.anderesFenster(fenster, 5000);
            if (frage.isEmpty() || !fokus(frage) || !xdotool({QStringLiteral("key"), QStringLiteral("alt+v")}).ok)
                return false;
            if (!p.p.waitForFinished(10000))
                return false;
        }
        return p.p.exitStatus() == QProcess::NormalExit && p.p.exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase() { X_NOETIG(); }

    void init()
    {
        QVERIFY(ordnerAnlegen(ordner, daten));
        QImage zwei(600, 800, QImage::Format_RGB32);
        zwei.fill(QColor(200, 120, 40));
        zweites = ordner->filePath(QStringLiteral("zwei.png"));
        QVERIFY(zwei.save(zweites));
    }

    // „Bilder öffnen…“ below the instruction picture, and Strg+O there: the dialog takes several
    // files at once, and they open the working window as the same words on the command line would.
    void anleitungOeffnen_data()
    {
        QTest::addColumn<bool>("knopf");
        QTest::newRow("Knopf") << true;
        QTest::newRow("Strg+O") << false;
    }
    void anleitungOeffnen()
    {
        QFETCH(bool, knopf);
        auto p = starten({});
        QVERIFY(p);
        QString fenster;
        QRect ort;
        QVERIFY2(anleitungFinden(*p, fenster, ort), p->fehlerausgabe().constData());
        if (knopf) {
            QVERIFY(zeigen(ort.x() + 320, ort.y() + 508));
            QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}).ok);
        } else {
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")}).ok);
        }
        const QString dialog = fensterNamens(*p, QStringLiteral("^Bilder öffnen$"));
        QVERIFY2(!dialog.isEmpty(), p->fehlerausgabe().constData());
        const QString foto = ordner->filePath(QStringLiteral("foto.png"));
        QVERIFY(dialogAusfuellen(*p, dialog, QStringLiteral("\"%1\" \"%2\"").arg(foto, zweites)));

        QString arbeit;
        QVERIFY(arbeitsfensterFinden(*p, arbeit, ort));
        QCOMPARE(fenstername(arbeit), QStringLiteral("feedback.html – Klangmal"));
        QVERIFY(zeigen(ort.x() + 400, ort.y() + 300));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("s")}).ok);
        const QString seite = ordner->filePath(QStringLiteral("feedback.html"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(seite), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(fotosDerSeite(seite), 2, 5000);
        QVERIFY(beenden(*p, arbeit));
    }

    // Dropped onto the instruction window: a folder gets a message and the window stays; a file
    // that is gone gets the start's message and the instruction comes back; a picture opens the
    // working window.
    void anleitungAblegen()
    {
        auto p = starten({});
        QVERIFY(p);
        QString fenster;
        QRect ort;
        QVERIFY(anleitungFinden(*p, fenster, ort));
        QVERIFY(ablegen({daten->path()}, ort.x() + 320, ort.y() + 240));
        const QString meldung = p->anderesFenster(fenster);
        QVERIFY(!meldung.isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(p->fehlerausgabe().contains("Dieser Ordner lässt sich nicht öffnen"), p->fehlerausgabe().constData(), 5000);
        QVERIFY(fokus(meldung));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}).ok);
        QVERIFY(p->fensterZahl(1));

        // A file gone between the drag and the drop: the start's message, then the instruction again.
        QVERIFY(ablegen({ordner->filePath(QStringLiteral("weg.png"))}, ort.x() + 320, ort.y() + 240));
        QTRY_VERIFY2_WITH_TIMEOUT(p->fehlerausgabe().contains("weg.png"), p->fehlerausgabe().constData(), 10000);
        QVERIFY(p->fensterZahl(1));
        const QString start = p->fenster().front();
        QVERIFY(fokus(start));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}).ok);
        QVERIFY(anleitungFinden(*p, fenster, ort));

        QVERIFY(ablegen({zweites}, ort.x() + 320, ort.y() + 240));
        QString arbeit;
        QVERIFY2(arbeitsfensterFinden(*p, arbeit, ort), p->fehlerausgabe().constData());
        QVERIFY(beenden(*p, arbeit));
    }

    // Dropped onto the working window: the picture comes behind the photo, the address that is
    // no local file gets a message; the title marks the work unsaved until s has written it.
    void arbeitsfensterAblegen()
    {
        QString arbeit;
        QRect ort;
        auto p = arbeitStarten({QStringLiteral("foto.png")}, arbeit, ort);
        QVERIFY(p);
        QCOMPARE(fenstername(arbeit), QStringLiteral("feedback.html – Klangmal"));
        QVERIFY(ablegen({zweites, QStringLiteral("https://example.org/bild.jpg")}, ort.x() + 600, ort.y() + 300));
        const QString meldung = p->anderesFenster(arbeit);
        QVERIFY(!meldung.isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(p->fehlerausgabe().contains("keine Datei auf diesem Rechner"), p->fehlerausgabe().constData(), 5000);
        QVERIFY(fokus(meldung));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}).ok);
        QTRY_COMPARE_WITH_TIMEOUT(fenstername(arbeit), QStringLiteral("feedback.html* – Klangmal"), 10000);

        QVERIFY(fokus(arbeit));
        QVERIFY(zeigen(ort.x() + 400, ort.y() + 300));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("s")}).ok);
        const QString seite = ordner->filePath(QStringLiteral("feedback.html"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(seite), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(fotosDerSeite(seite), 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(fenstername(arbeit), QStringLiteral("feedback.html – Klangmal"), 5000);
        QVERIFY(beenden(*p, arbeit));
    }

    // Strg+O adds to the open window, and the press of left Ctrl leaves no point behind;
    // Strg+Umschalt+S proposes a name after the picture's folder, and s goes on writing there.
    void strgOUndSpeichernUnter()
    {
        QVERIFY(QDir(ordner->path()).mkdir(QStringLiteral("Aufsatz-3")));
        QVERIFY(QFile::rename(ordner->filePath(QStringLiteral("foto.png")), ordner->filePath(QStringLiteral("Aufsatz-3/foto.png"))));
        QString arbeit;
        QRect ort;
        auto p = arbeitStarten({QStringLiteral("Aufsatz-3/foto.png")}, arbeit, ort);
        QVERIFY(p);
        QVERIFY(zeigen(ort.x() + 400, ort.y() + 300)); // on the photo: left Ctrl alone would place a point
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")}).ok);
        const QString oeffnen = fensterNamens(*p, QStringLiteral("^Bilder öffnen$"));
        QVERIFY(!oeffnen.isEmpty());
        QVERIFY(dialogAusfuellen(*p, oeffnen, zweites));
        QTRY_COMPARE_WITH_TIMEOUT(fenstername(arbeit), QStringLiteral("feedback.html* – Klangmal"), 10000);

        QVERIFY(fokus(arbeit));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+s")}).ok);
        const QString unter = fensterNamens(*p, QStringLiteral("^Speichern unter$"));
        QVERIFY(!unter.isEmpty());
        QVERIFY(dialogAusfuellen(*p, unter, {})); // the name proposed
        const QString seite = ordner->filePath(QStringLiteral("Aufsatz-3/feedback-Aufsatz-3.html"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(seite), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(fotosDerSeite(seite), 2, 5000);
        QCOMPARE(lesen(seite).count("<audio id=\""), 0); // Strg's press placed no point
        QTRY_COMPARE_WITH_TIMEOUT(fenstername(arbeit), QStringLiteral("feedback-Aufsatz-3.html – Klangmal"), 5000);

        QVERIFY(QFile::remove(seite));
        QVERIFY(fokus(arbeit));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("s")}).ok);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(seite), 15000);
        QVERIFY(!QFile::exists(ordner->filePath(QStringLiteral("feedback.html"))));
        QVERIFY(beenden(*p, arbeit));
    }

    // The right mouse button's menu reaches „Speichern unter…“ by its keys; F1 shows the
    // instruction in a window of its own beside the work.
    void kontextmenue()
    {
        QString arbeit;
        QRect ort;
        auto p = arbeitStarten({QStringLiteral("foto.png")}, arbeit, ort);
        QVERIFY(p);
        QVERIFY(zeigen(ort.x() + 400, ort.y() + 300));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("3")}).ok);
        QTest::qWait(500);
        // No point there: Wiedergeben and Entfernen are greyed and skipped; then Rückgängig,
        // Wiederholen, Bilder hinzufügen…, Speichern, Speichern unter….
        for (int i = 0; i < 5; ++i)
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Down")}).ok);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}).ok);
        const QString unter = fensterNamens(*p, QStringLiteral("^Speichern unter$"));
        QVERIFY2(!unter.isEmpty(), p->fehlerausgabe().constData());
        QVERIFY(dialogAusfuellen(*p, unter, QStringLiteral("Lea"), true));
        const QString seite = ordner->filePath(QStringLiteral("Lea.html"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(seite), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(fenstername(arbeit), QStringLiteral("Lea.html – Klangmal"), 5000);

        QVERIFY(fokus(arbeit));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("F1")}).ok);
        const QString anleitung = p->anderesFenster(arbeit);
        QVERIFY(!anleitung.isEmpty());
        QCOMPARE(geometrie(anleitung).size(), QSize(640, 536));
        QVERIFY(beenden(*p, arbeit));
    }
};

XTEST_MAIN(test_oeffnen_x11)
#include "test_oeffnen_x11.moc"
