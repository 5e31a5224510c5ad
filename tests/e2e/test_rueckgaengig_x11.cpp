// Undo, redo and Strg's shortcuts in the real program on the X display, typed as a user types
// them (xdotool key ctrl+z: Control_L down, z, Control_L up): a removed point comes back at its
// place, Strg held for a shortcut leaves no point, Strg+S saves, and a SIGKILL after e, after
// Strg+Z and after Strg+Y loses nothing that was recorded and not deliberately undone, also
// around pictures added with Strg+O and by a drop.
#include "xdialog.h"
#include "xsitzung.h"

#include <QImage>

using namespace xsitzung;
using xprogramm::ablegen;
using xprogramm::fokus;

namespace {

using ort = std::pair<int, int>;

std::vector<ort> orteVon(const QByteArray &seite)
{
    const seiteninhalt s = seiteLesen(seite);
    return {s.orte.begin(), s.orte.end()};
}

// The recordings of a page, as its audio elements carry them, in page order.
QStringList aufnahmenVon(const QByteArray &seite)
{
    static const QRegularExpression audio(QStringLiteral("<audio id=\"\\d+\"[^>]* src=\"(data:audio/[^\"]+)\""));
    QStringList a;
    for (auto it = audio.globalMatch(QString::fromLatin1(seite)); it.hasNext();)
        a << it.next().captured(1);
    return a;
}

} // namespace

class test_rueckgaengig_x11 : public QObject
{
    Q_OBJECT
    QTemporaryDir ordner, daten, tmp;
    const QStringList bilder{QStringLiteral("eins.png"), QStringLiteral("zwei.png")};

    // Started again after a kill: the restore question answered with Enter.
    std::unique_ptr<lauf> wiederStarten(const QStringList &woerter = {})
    {
        auto l = std::make_unique<lauf>(woerter.isEmpty() ? bilder : woerter, ordner.path(), daten.path(), tmp.path());
        if (!l->gestartet() || !l->antworten(QStringLiteral("Return")) || !l->arbeitsfenster())
            return nullptr;
        return l;
    }

private Q_SLOTS:
    void initTestCase()
    {
        X_NOETIG();
        SENKE_NOETIG();
        QVERIFY(ordner.isValid() && daten.isValid() && tmp.isValid());
        for (const QString &datei : bilder) {
            QImage b(1600, 1200, QImage::Format_RGB32);
            b.fill(QColor(0x50, 0x70, 0x90));
            QVERIFY(b.save(ordner.filePath(datei)));
        }
    }

    void rueckgaengigWiederholenKuerzel()
    {
        auto l = std::make_unique<lauf>(bilder, ordner.path(), daten.path(), tmp.path());
        QVERIFY(l->gestartet() && l->arbeitsfenster());
        const std::vector<ort> drei{{300, 200}, {700, 200}, {1100, 200}};
        for (const ort &o : drei)
            QVERIFY(l->punkt(o.first, o.second, 0.4));
        QCOMPARE(orteVon(l->speichern()), drei);

        // e on the middle one, then Strg+Z with the pointer on a free spot: Strg's press there
        // is the shortcut's, and places nothing.
        QVERIFY(l->taste(QStringLiteral("e"), 700, 200));
        QCOMPARE(orteVon(l->speichern()), (std::vector<ort>{{300, 200}, {1100, 200}}));
        QVERIFY(l->taste(QStringLiteral("ctrl+z"), 700, 500));
        QCOMPARE(orteVon(l->speichern()), drei);
        QVERIFY(l->taste(QStringLiteral("ctrl+y"), 700, 500));
        QCOMPARE(orteVon(l->speichern()), (std::vector<ort>{{300, 200}, {1100, 200}}));
        QVERIFY(l->taste(QStringLiteral("ctrl+z"), 700, 500));
        QVERIFY(l->taste(QStringLiteral("ctrl+shift+z"), 700, 500));
        QCOMPARE(orteVon(l->speichern()), (std::vector<ort>{{300, 200}, {1100, 200}}));

        // Strg+S is s; Umschalt with a letter places no green point.
        const QString seite = ordner.filePath(QStringLiteral("feedback.html"));
        QVERIFY(QFile::remove(seite));
        QVERIFY(l->taste(QStringLiteral("shift+a"), 500, 600));
        QVERIFY(l->taste(QStringLiteral("ctrl+s"), 900, 600));
        QByteArray text;
        QVERIFY(QTest::qWaitFor([&] { return (text = dateiLesen(seite)).endsWith("</html>\n"); }, 30000));
        QCOMPARE(orteVon(text), (std::vector<ort>{{300, 200}, {1100, 200}}));
        QVERIFY(l->schliessen() && l->beendet());
    }

    // The kill loop's rounds with undo: killed after e, after Strg+Z and after Strg+Y, each time
    // started again and restored.
    void toetenNachRueckgaengig()
    {
        QFile::remove(ordner.filePath(QStringLiteral("feedback.html")));
        auto l = std::make_unique<lauf>(bilder, ordner.path(), daten.path(), tmp.path());
        QVERIFY(l->gestartet() && l->arbeitsfenster());
        QVERIFY(l->punkt(300, 400, 0.5));
        QVERIFY(l->punkt(700, 400, 0.5));
        QTest::qWait(1500); // both in the journal
        QVERIFY(l->taste(QStringLiteral("e"), 300, 400));
        QTest::qWait(300);
        QVERIFY(l->toeten());

        // After e: the removed point stays away, and Strg+Z brings it back at its place.
        l = wiederStarten();
        QVERIFY(l);
        QCOMPARE(orteVon(l->speichern()), (std::vector<ort>{{700, 400}}));
        QVERIFY(l->taste(QStringLiteral("ctrl+z"), 1000, 600));
        QCOMPARE(orteVon(l->speichern()), (std::vector<ort>{{300, 400}, {700, 400}}));
        QVERIFY(l->punkt(1100, 400, 0.5));
        QTest::qWait(1500);
        QVERIFY(l->taste(QStringLiteral("ctrl+z"), 1000, 600)); // the new one undone
        QTest::qWait(300);
        QVERIFY(l->toeten());

        // After Strg+Z: what was undone stays undone, the rest is there.
        l = wiederStarten();
        QVERIFY(l);
        QCOMPARE(orteVon(l->speichern()), (std::vector<ort>{{300, 400}, {700, 400}}));
        QVERIFY(l->taste(QStringLiteral("e"), 700, 400));
        QVERIFY(l->taste(QStringLiteral("ctrl+z"), 1000, 600));
        QVERIFY(l->taste(QStringLiteral("ctrl+y"), 1000, 600)); // removed again
        QTest::qWait(300);
        QVERIFY(l->toeten());

        // After Strg+Y: the redone removal holds.
        l = wiederStarten();
        QVERIFY(l);
        QCOMPARE(orteVon(l->speichern()), (std::vector<ort>{{300, 400}}));
        QVERIFY(l->schliessen() && l->beendet());
    }

    // Pictures added with Strg+O and by a drop, taken out with Strg+Z and brought back with
    // Strg+Y, a kill after each: the restored window holds what the window held. A point removed
    // before the add still comes back with Strg+Z, its recording byte for byte.
    void bilderNachAbsturz()
    {
        QFile::remove(ordner.filePath(QStringLiteral("feedback.html")));
        const QString drittes = ordner.filePath(QStringLiteral("drei.png"));
        const QString viertes = ordner.filePath(QStringLiteral("vier.png"));
        for (const QString &datei : {drittes, viertes}) {
            QImage b(1200, 900, QImage::Format_RGB32);
            b.fill(datei == drittes ? QColor(0x90, 0x50, 0x30) : QColor(0x30, 0x90, 0x50));
            QVERIFY(b.save(datei));
        }
        const auto fotosUndOrte = [](const QByteArray &seite) {
            return std::pair{seiteLesen(seite).fotos, orteVon(seite)};
        };
        const std::vector<ort> zwei{{300, 400}, {700, 400}};

        auto l = std::make_unique<lauf>(bilder, ordner.path(), daten.path(), tmp.path());
        QVERIFY(l->gestartet() && l->arbeitsfenster());
        QVERIFY(l->punkt(300, 400, 0.5));
        QVERIFY(l->punkt(700, 400, 0.5));
        const QByteArray vorher = l->speichern();
        QCOMPARE(fotosUndOrte(vorher), std::pair(2, zwei));
        QVERIFY(l->taste(QStringLiteral("e"), 700, 400));
        // Strg+O with the pointer on a photo, as a user presses it: the dialog adds drei.png.
        QVERIFY(l->taste(QStringLiteral("ctrl+o"), 1000, 600));
        const QString dialog = fensterNamens(l->prozess(), QStringLiteral("^Bilder öffnen$"));
        QVERIFY2(!dialog.isEmpty(), l->fehlerausgabe().constData());
        QVERIFY(dialogAusfuellen(l->prozess(), dialog, drittes));
        QTest::qWait(1500); // added, and the journal written again
        QVERIFY(l->toeten());

        // After the add: three photos, and Strg+Z brings back the point removed before it.
        l = wiederStarten();
        QVERIFY(l);
        QCOMPARE(fotosUndOrte(l->speichern()), std::pair(3, std::vector<ort>{{300, 400}}));
        QVERIFY(l->taste(QStringLiteral("ctrl+z"), 1000, 600));
        const QByteArray zurueck = l->speichern();
        QCOMPARE(fotosUndOrte(zurueck), std::pair(3, zwei));
        QCOMPARE(aufnahmenVon(zurueck), aufnahmenVon(vorher));

        // A drop adds vier.png, Strg+Z takes it out again, a kill.
        QVERIFY(ablegen({viertes}, l->ort.x() + 600, l->ort.y() + 300));
        QVERIFY(fokus(l->fenster));
        QTest::qWait(1000);
        QVERIFY(l->taste(QStringLiteral("ctrl+z"), 1000, 600));
        QTest::qWait(500);
        QVERIFY(l->toeten());
        l = wiederStarten();
        QVERIFY(l);
        QCOMPARE(fotosUndOrte(l->speichern()), std::pair(3, zwei));

        // Dropped again, Strg+Z, Strg+Y, a kill: the four photos are back.
        QVERIFY(ablegen({viertes}, l->ort.x() + 600, l->ort.y() + 300));
        QVERIFY(fokus(l->fenster));
        QTest::qWait(1000);
        QVERIFY(l->taste(QStringLiteral("ctrl+z"), 1000, 600));
        QVERIFY(l->taste(QStringLiteral("ctrl+y"), 1000, 600));
        QTest::qWait(500);
        QVERIFY(l->toeten());
        l = wiederStarten();
        QVERIFY(l);
        const QByteArray ende = l->speichern();
        QCOMPARE(fotosUndOrte(ende), std::pair(4, zwei));
        QCOMPARE(aufnahmenVon(ende), aufnahmenVon(vorher));
        QVERIFY(l->schliessen() && l->beendet());
    }

    // A reopened page: e on its points, a kill, the page restored; Strg+Z brings each back with
    // the recording the page held, byte for byte, at its place.
    void seitenpunktNachAbsturz()
    {
        QFile::remove(ordner.filePath(QStringLiteral("feedback.html")));
        auto l = std::make_unique<lauf>(bilder, ordner.path(), daten.path(), tmp.path());
        QVERIFY(l->gestartet() && l->arbeitsfenster());
        const std::vector<ort> drei{{300, 600}, {700, 600}, {1100, 600}};
        for (const ort &o : drei)
            QVERIFY(l->punkt(o.first, o.second, 0.4));
        const QByteArray vorher = l->speichern();
        QCOMPARE(orteVon(vorher), drei);
        QVERIFY(l->schliessen() && l->beendet());

        const QStringList seite{QStringLiteral("feedback.html")};
        l = std::make_unique<lauf>(seite, ordner.path(), daten.path(), tmp.path());
        QVERIFY(l->gestartet() && l->arbeitsfenster());
        QVERIFY(l->taste(QStringLiteral("e"), 1100, 600));
        QVERIFY(l->taste(QStringLiteral("e"), 300, 600));
        QTest::qWait(300);
        QVERIFY(l->toeten());

        l = wiederStarten(seite);
        QVERIFY(l);
        QVERIFY(l->taste(QStringLiteral("ctrl+z"), 700, 200)); // (300, 600), removed last
        QCOMPARE(orteVon(l->speichern(QStringLiteral("feedback.html"))), (std::vector<ort>{{300, 600}, {700, 600}}));
        QVERIFY(l->taste(QStringLiteral("ctrl+z"), 700, 200));
        const QByteArray nachher = l->speichern();
        QCOMPARE(orteVon(nachher), drei);
        QCOMPARE(aufnahmenVon(nachher), aufnahmenVon(vorher));
        QCOMPARE(aufnahmenVon(nachher).size(), 3);
        QVERIFY(l->schliessen() && l->beendet());
    }
};

XTEST_MAIN(test_rueckgaengig_x11)

#include "test_rueckgaengig_x11.moc"
