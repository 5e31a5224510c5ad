// The edges of "never lose a comment", with the real program on the X display: each run has its
// own working, data and temporary folder. A touched or moved photo, a full temporary folder, two
// windows in one folder, the same start after a crash, journals whose lock or bytes are damaged,
// an unwritable journal folder, the page's photo store removed while running, the left-overs of a
// kill, and failures that used to reach stderr alone.
#include "audiotest.h"
#include "datei.h"
#include "kleineplatte.h"
#include "xsitzung.h"

#include "ablauf/speichern.h"
#include "bild/fotoladen.h"
#include "erhalt/journal.h"
#include "journale.h"
#include "modell/punkteliste.h"
#include "seite/fotoformat.h"
#include "ton/konverter.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScreen>

#include <utime.h>

using namespace xsitzung;
using namespace std::chrono_literals;

namespace {

// The notice's background: dark grey over any of the test's photos, which have no such pixels.
bool hinweisfarbe(QColor c)
{
    const auto dunkel = [](int v) { return v >= 20 && v <= 60; };
    return dunkel(c.red()) && dunkel(c.green()) && dunkel(c.blue());
}

// Where a journal's records lie: each a length, a checksum and its content, whose first byte names its kind.
struct satzlage
{
    qsizetype von = 0; // the length field
    qsizetype inhalt = 0;
    qsizetype laenge = 0;
    char art = 0;
};

std::vector<satzlage> saetze(const QByteArray &journal)
{
    std::vector<satzlage> s;
    qsizetype i = journal.indexOf('\n') + 1;
    while (i + 20 <= journal.size()) {
        QDataStream d(journal.mid(i, 4));
        quint32 n = 0;
        d >> n;
        if (i + 20 + qsizetype(n) > journal.size())
            break;
        s.push_back({i, i + 20, qsizetype(n), journal[i + 20]});
        i += 20 + qsizetype(n);
    }
    return s;
}

enum class fotofall { beruehrt, verschoben, alleVerschoben };
enum class sperrfall { leer, unsinn, andererRechner, volleDatenplatte };
enum class journalschaden { kopf, ersterPunkt, version };
enum class fehlerfall { wiedergabeOhneGeraet, kodierungScheitert, fotoVeraendert };

} // namespace

Q_DECLARE_METATYPE(fotofall)
Q_DECLARE_METATYPE(sperrfall)
Q_DECLARE_METATYPE(journalschaden)
Q_DECLARE_METATYPE(fehlerfall)

class test_verluste_x11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner; // the working folder, with the photos
    std::unique_ptr<QTemporaryDir> daten;  // the program's data folder
    std::unique_ptr<QTemporaryDir> tmp;    // its temporary folder
    std::vector<QByteArray> toene;         // MP3s for pages made here

    std::unique_ptr<lauf> starten(const QStringList &argumente, const QProcessEnvironment &mehr = {})
    {
        return std::make_unique<lauf>(argumente, ordner->path(), daten->path(), tmp->path(), mehr);
    }

    QString journalordner() const { return daten->filePath(QStringLiteral("klangmal/wiederherstellung")); }
    QStringList journale() const
    {
        const QDir d(journalordner());
        QStringList pfade;
        for (const QString &name : d.entryList({QStringLiteral("*.journal")}, QDir::Files))
            pfade << d.filePath(name);
        return pfade;
    }
    // Waits until the one journal holds `punkte` recordings.
    bool journalMit(int punkte, int frist = 20000)
    {
        return QTest::qWaitFor([&] {
            const QStringList j = journale();
            return j.size() == 1 && int(journalOderLeer(j.front()).punkte.size()) == punkte;
        }, frist);
    }

    // A page of this program with the given photos of the working folder and `punkte` points on
    // the first, each with its own tone.
    bool seiteMachen(const QString &name, const QStringList &bilder, int punkte)
    {
        QStringList pfade;
        for (const QString &b : bilder)
            pfade << ordner->filePath(b);
        const modell::fotoliste fotos = bild::fotolisteLaden(pfade, nullptr);
        std::vector<seite::seitenpunkt> p;
        for (int i = 0; i < punkte; ++i)
            p.push_back({{0, (100.0 + 150 * i) / 1344, 0.25, modell::rotDunkel},
                         toene[std::size_t(i) % toene.size()]});
        return ablauf::seiteSpeichern(ordner->filePath(name), seite::seitenfotos(fotos), p, seite::zeilenende::lf).ok();
    }

    // A session with one recording (two when asked) on foto.png, killed once the journal holds them.
    bool sitzungMitJournal(int punkte = 1, const QStringList &argumente = {QStringLiteral("foto.png")})
    {
        auto l = starten(argumente);
        if (!l->gestartet() || !l->arbeitsfenster())
            return false;
        QTest::qWait(1200);
        for (int i = 0; i < punkte; ++i)
            if (!l->punkt(300 + 300 * i, 300, 0.6))
                return false;
        if (!journalMit(punkte))
            return false;
        return l->toeten();
    }

    // Whether the notice shows (or, with `sichtbar` false, has gone), at the window's bottom or top edge.
    bool hinweis(const lauf &l, bool sichtbar = true, int frist = 10000)
    {
        return QTest::qWaitFor([&] {
            const QImage b = QGuiApplication::primaryScreen()->grabWindow(0, l.ort.x(), l.ort.y(), l.ort.width(), l.ort.height()).toImage();
            int n = 0;
            for (int y : {0, b.height() - 120})
                for (int dy = 0; dy < 120; ++dy)
                    for (int x = 0; x < b.width(); x += 4)
                        n += hinweisfarbe(b.pixelColor(x, y + dy));
            return (n > 200) == sichtbar;
        }, frist);
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (double hz : {440.0, 660.0, 990.0}) {
            const basis::ergebnis<QByteArray> k = ton::alsMp3(ton::klang{audiotest::sinus(hz, 0.4)}, QString(), 30s);
            QVERIFY2(k.ok(), qPrintable(k.satz()));
            toene.push_back(*k);
        }
    }

    void init()
    {
        X_NOETIG();
        SENKE_NOETIG();
        ordner = std::make_unique<QTemporaryDir>();
        daten = std::make_unique<QTemporaryDir>();
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(ordner->isValid() && daten->isValid() && tmp->isValid());
        const std::pair<const char *, QColor> bilder[] = {{"foto.png", QColor(0x30, 0x70, 0xc0)},
                                                          {"gruen.png", QColor(0x30, 0xa0, 0x50)},
                                                          {"drei.png", QColor(0xc0, 0x70, 0x30)}};
        for (const auto &[name, farbe] : bilder) {
            QImage b(800, 600, QImage::Format_RGB32);
            b.fill(farbe);
            QVERIFY(b.save(ordner->filePath(QString::fromLatin1(name))));
        }
    }

    void cleanup() { xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}); }

    // 1. A photo touched (its bytes the same), or moved away: nothing recorded is destroyed. A
    // touched photo brings its points back; for a moved one the message says where the rest is,
    // and once the photo is back, the next start brings it all back.
    void fotoBeruehrtOderVerschoben_data()
    {
        QTest::addColumn<fotofall>("fall");
        QTest::newRow("berührt") << fotofall::beruehrt;
        QTest::newRow("eines von zweien verschoben") << fotofall::verschoben;
        QTest::newRow("das einzige verschoben, Start ohne Wörter") << fotofall::alleVerschoben;
    }
    void fotoBeruehrtOderVerschoben()
    {
        QFETCH(fotofall, fall);
        const QStringList argumente = fall == fotofall::verschoben ? QStringList{QStringLiteral("foto.png"), QStringLiteral("gruen.png")}
                                                                   : QStringList{QStringLiteral("foto.png")};
        QVERIFY(sitzungMitJournal(1, argumente));
        const QString foto = ordner->filePath(QStringLiteral("foto.png"));
        const QString weg = tmp->filePath(QStringLiteral("foto.png"));
        if (fall == fotofall::beruehrt) {
            // A viewer that writes the same bytes back: a new time of the last change.
            const utimbuf spaeter{time(nullptr) + 3600, time(nullptr) + 3600};
            QCOMPARE(::utime(QFile::encodeName(foto).constData(), &spaeter), 0);
        } else {
            QVERIFY(QFile::rename(foto, weg));
        }

        {
            auto l = starten({});
            QVERIFY(l->gestartet());
            QVERIFY2(l->antworten(QStringLiteral("Return")), l->fehlerausgabe().constData()); // Wiederherstellen
            if (fall != fotofall::beruehrt) {
                // The message names the photo, says that the comments are kept and how to get them back.
                QVERIFY2(l->sagt(QDir::toNativeSeparators(foto)), l->fehlerausgabe().constData());
                const QString text = QString::fromUtf8(l->fehlerausgabe());
                QVERIFY2(text.contains(QStringLiteral("aufbewahrt")) && text.contains(QStringLiteral("erneut")), qPrintable(text));
                QVERIFY(l->antworten(QStringLiteral("Return")));
            }
            if (fall == fotofall::alleVerschoben) {
                // Nothing to show: the instruction window, and the journal stays.
                QVERIFY(QTest::qWaitFor([&] { return !l->prozess().fenster().isEmpty(); }, 10000));
                QVERIFY(l->toeten());
            } else {
                QVERIFY(l->arbeitsfenster());
                const seiteninhalt s = seiteLesen(l->speichern());
                QCOMPARE(s.fotos, 1);
                QCOMPARE(s.punkte, fall == fotofall::beruehrt ? 1 : 0);
                QVERIFY(l->schliessen());
                QVERIFY(l->beendet());
            }
        }
        if (fall == fotofall::beruehrt) {
            QVERIFY2(journale().isEmpty(), qPrintable(journale().join(u' ')));
            return;
        }
        // The photo back where it was: the next start offers the rest, and it all comes back.
        QCOMPARE(journale().size(), 1);
        QVERIFY(QFile::rename(weg, foto));
        auto l = starten({});
        QVERIFY(l->antworten(QStringLiteral("Return")));
        QVERIFY2(l->arbeitsfenster(), l->fehlerausgabe().constData());
        QTest::qWait(300);
        QCOMPARE(l->prozess().fenster().size(), 1); // no message
        const seiteninhalt s = seiteLesen(l->speichern());
        QCOMPARE(s.fotos, 1);
        QCOMPARE(s.punkte, 1);
        QCOMPARE(s.orte, (std::multiset<std::pair<int, int>>{{300, 300}}));
    }

    // 2. A full temporary folder: an intact page is never called damaged; it opens whole, and s
    // writes it again with everything it held.
    void vollerTempOrdner_data()
    {
        QTest::addColumn<bool>("cacheVoll");
        QTest::newRow("nur der temporäre Ordner voll") << false;
        QTest::newRow("auch der Cache voll") << true;
    }
    void vollerTempOrdner()
    {
        QFETCH(bool, cacheVoll);
        QVERIFY(seiteMachen(QStringLiteral("feedback.html"), {QStringLiteral("foto.png"), QStringLiteral("gruen.png")}, 2));
        kleineplatte temp, cache;
        PLATTE_NOETIG(temp);
        PLATTE_NOETIG(cache);
        QVERIFY(temp.fuellen());
        if (cacheVoll)
            QVERIFY(cache.fuellen());
        QProcessEnvironment u;
        u.insert(QStringLiteral("TMPDIR"), temp.pfad());
        u.insert(QStringLiteral("XDG_CACHE_HOME"), cache.pfad());
        auto l = starten({QStringLiteral("feedback.html")}, u);
        QVERIFY(l->gestartet());
        QVERIFY2(l->arbeitsfenster(), l->fehlerausgabe().constData());
        QTest::qWait(500);
        QCOMPARE(l->prozess().fenster().size(), 1); // no message: nothing is damaged
        QVERIFY2(!l->fehlerausgabe().contains("beschädigt"), l->fehlerausgabe().constData());
        QVERIFY(l->punkt(700, 500, 0.5));
        const seiteninhalt s = seiteLesen(l->speichern());
        QCOMPARE(s.fotos, 2);
        QCOMPARE(s.punkte, 3);
        QVERIFY(l->schliessen());
        QVERIFY(l->beendet());
    }

    // 2. No save replaces a page with less than it held without asking: the session saved and
    // closed, the same pictures opened again without the page's points, s. Abbrechen keeps the
    // page, „Neuer Name“ writes the window's points beside it, Ersetzen replaces it; a page that
    // holds nothing the window lacks is replaced without a question.
    void seiteMitMehrNichtErsetzt()
    {
        const QString seite = ordner->filePath(QStringLiteral("feedback.html"));
        QVERIFY(seiteMachen(QStringLiteral("feedback.html"), {QStringLiteral("foto.png")}, 2));
        const QByteArray alt = dateiLesen(seite);
        {
            auto l = starten({QStringLiteral("foto.png")});
            QVERIFY(l->arbeitsfenster());
            QTest::qWait(1200);
            QVERIFY(l->punkt(700, 400, 0.5));
            QVERIFY(l->taste(QStringLiteral("s")));
            QVERIFY2(l->antworten(QStringLiteral("Escape")), l->fehlerausgabe().constData());
            QTest::qWait(1000);
            QCOMPARE(dateiLesen(seite), alt);
            QVERIFY(!QFile::exists(ordner->filePath(QStringLiteral("feedback-2.html"))));

            QVERIFY(l->taste(QStringLiteral("s")));
            QVERIFY(l->antworten(QStringLiteral("Return"))); // Neuer Name
            const QString neu = ordner->filePath(QStringLiteral("feedback-2.html"));
            QVERIFY(QTest::qWaitFor([&] { return dateiLesen(neu).endsWith("</html>\n"); }, 30000));
            QCOMPARE(seiteLesen(dateiLesen(neu)).orte, (std::multiset<std::pair<int, int>>{{700, 400}}));
            QCOMPARE(dateiLesen(seite), alt);
            QVERIFY(l->schliessen());
            QVERIFY(l->beendet());
        }
        auto l = starten({QStringLiteral("foto.png")});
        QVERIFY(l->arbeitsfenster());
        QTest::qWait(1200);
        QVERIFY(l->taste(QStringLiteral("s")));
        QVERIFY(l->antworten(QStringLiteral("alt+e"))); // Ersetzen
        QVERIFY(QTest::qWaitFor([&] { return seiteLesen(dateiLesen(seite)).punkte == 0; }, 30000));
        QCOMPARE(seiteLesen(dateiLesen(seite)).fotos, 1);

        // That page holds nothing the window lacks: a point more, s, and it is replaced unasked.
        QVERIFY(l->schliessen());
        QVERIFY(l->beendet());
        l = starten({QStringLiteral("foto.png")});
        QVERIFY(l->arbeitsfenster());
        QTest::qWait(1200);
        QVERIFY(l->punkt(500, 300, 0.5));
        QVERIFY(l->taste(QStringLiteral("s")));
        QVERIFY(QTest::qWaitFor([&] { return seiteLesen(dateiLesen(seite)).punkte == 1; }, 30000));
        QCOMPARE(l->prozess().fenster().size(), 1);
        QVERIFY(l->schliessen());
        QVERIFY(l->beendet());
    }

    // 3. Two windows in one folder: the second s does not replace the first window's page without
    // a question (Return: under a name of its own); and a journal's recordings stay restorable
    // whatever became of feedback.html.
    void zweiFensterEinOrdner()
    {
        const QString seite = ordner->filePath(QStringLiteral("feedback.html"));
        auto erstes = starten({QStringLiteral("foto.png")});
        QVERIFY(erstes->arbeitsfenster());
        QTest::qWait(1200);
        QVERIFY(erstes->punkt(300, 300, 0.6));
        QCOMPARE(seiteLesen(erstes->speichern()).punkte, 1);
        const QByteArray vomErsten = dateiLesen(seite);

        auto zweites = starten({QStringLiteral("gruen.png")});
        QVERIFY(zweites->arbeitsfenster());
        QTest::qWait(1200);
        QVERIFY(zweites->punkt(500, 200, 0.6));
        QVERIFY(zweites->taste(QStringLiteral("s")));
        QVERIFY2(zweites->antworten(QStringLiteral("Return")), zweites->fehlerausgabe().constData());
        QVERIFY(QTest::qWaitFor([&] { return dateiLesen(ordner->filePath(QStringLiteral("feedback-2.html"))).endsWith("</html>\n"); }, 30000));
        QCOMPARE(dateiLesen(seite), vomErsten);
        QCOMPARE(seiteLesen(dateiLesen(ordner->filePath(QStringLiteral("feedback-2.html")))).punkte, 1);

        // The first window records again; then its page is replaced after all, and it is killed.
        QVERIFY(xprogramm::fokus(erstes->fenster));
        QVERIFY(erstes->punkt(700, 300, 0.6));
        QVERIFY(QTest::qWaitFor([&] {
            // The first window's journal holds both its recordings, the second once finished.
            for (const QString &j : journale())
                if (journalOderLeer(j).punkte.size() == 2)
                    return true;
            return false;
        }, 20000));
        QVERIFY(QFile::remove(seite));
        QVERIFY(QFile::copy(ordner->filePath(QStringLiteral("feedback-2.html")), seite));
        QVERIFY(erstes->toeten());
        QVERIFY(zweites->toeten());

        // The first session comes back with both its recordings on its photo; the second saved all
        // it had, and its page is still as written.
        auto drittes = starten({});
        QVERIFY(drittes->antworten(QStringLiteral("Return")));
        QVERIFY2(drittes->arbeitsfenster(), drittes->fehlerausgabe().constData());
        QTest::qWait(300);
        QCOMPARE(drittes->prozess().fenster().size(), 1); // no message: nothing was lost
        QFile::remove(seite);
        const seiteninhalt s = seiteLesen(drittes->speichern());
        QCOMPARE(s.fotos, 1);
        QCOMPARE(s.punkte, 2);
        QCOMPARE(seiteLesen(dateiLesen(ordner->filePath(QStringLiteral("feedback-2.html")))).punkte, 1);
        QVERIFY2(s.orte.count({300, 300}) == 1 && s.orte.count({700, 300}) == 1, qPrintable(QString::number(s.orte.size())));
    }

    // 4. After a crash the program is started again the same way: restoring and the start's words
    // open each source once.
    void gleicherStartNachAbsturz_data()
    {
        QTest::addColumn<QStringList>("woerter");
        QTest::addColumn<int>("fotos");
        QTest::addColumn<int>("punkte");
        QTest::newRow("eine Seite mit 3 Fotos und 4 Punkten") << QStringList{QStringLiteral("meine.html")} << 3 << 5;
        QTest::newRow("drei Bilder") << QStringList{QStringLiteral("foto.png"), QStringLiteral("gruen.png"), QStringLiteral("drei.png")} << 3 << 1;
    }
    void gleicherStartNachAbsturz()
    {
        QFETCH(QStringList, woerter);
        QFETCH(int, fotos);
        QFETCH(int, punkte);
        QVERIFY(seiteMachen(QStringLiteral("meine.html"), {QStringLiteral("foto.png"), QStringLiteral("gruen.png"), QStringLiteral("drei.png")}, 4));
        {
            auto l = starten(woerter);
            QVERIFY(l->arbeitsfenster());
            QTest::qWait(1200);
            QVERIFY(l->punkt(1000, 600, 0.6));
            QVERIFY(journalMit(1));
            QVERIFY(l->toeten());
        }
        auto l = starten(woerter);
        QVERIFY(l->antworten(QStringLiteral("Return")));
        QVERIFY2(l->arbeitsfenster(), l->fehlerausgabe().constData());
        const seiteninhalt s = seiteLesen(l->speichern());
        QCOMPARE(s.fotos, fotos);
        QCOMPARE(s.punkte, punkte);
        QVERIFY(l->schliessen());
        QVERIFY(l->beendet());
    }

    // 5. A left-over journal is offered whatever its lock holds: nothing (a power cut), garbage,
    // or the name of another computer whose session is long gone; and while the data folder is full.
    void verwaisteSperre_data()
    {
        QTest::addColumn<sperrfall>("fall");
        QTest::newRow("leer") << sperrfall::leer;
        QTest::newRow("Unsinn") << sperrfall::unsinn;
        QTest::newRow("anderer Rechner, lange still") << sperrfall::andererRechner;
        QTest::newRow("Datenordner voll") << sperrfall::volleDatenplatte;
    }
    void verwaisteSperre()
    {
        QFETCH(sperrfall, fall);
        kleineplatte platte(1 << 20);
        if (fall == sperrfall::volleDatenplatte) {
            PLATTE_NOETIG(platte);
            daten = std::make_unique<QTemporaryDir>(platte.pfad(QStringLiteral("daten-XXXXXX")));
        }
        QVERIFY(sitzungMitJournal());
        const QStringList sperren = QDir(journalordner()).entryList({QStringLiteral("*.lock")}, QDir::Files);
        QCOMPARE(sperren.size(), 1);
        const QString sperre = QDir(journalordner()).filePath(sperren.front());
        // What a power cut leaves is some time old by the next start.
        const utimbuf vorhin{time(nullptr) - 120, time(nullptr) - 120};
        switch (fall) {
        case sperrfall::leer:
            QVERIFY(schreibenNach(sperre, {}));
            QCOMPARE(::utime(QFile::encodeName(sperre).constData(), &vorhin), 0);
            break;
        case sperrfall::unsinn:
            QVERIFY(schreibenNach(sperre, QByteArray("\x93\x01zzz\n\n\xff", 8)));
            QCOMPARE(::utime(QFile::encodeName(sperre).constData(), &vorhin), 0);
            break;
        case sperrfall::andererRechner: {
            QVERIFY(schreibenNach(sperre, "4242\nklangmal\nanderer-rechner.example\n"));
            const utimbuf frueher{time(nullptr) - 3600, time(nullptr) - 3600};
            QCOMPARE(::utime(QFile::encodeName(sperre).constData(), &frueher), 0);
            break;
        }
        case sperrfall::volleDatenplatte:
            QVERIFY(platte.fuellen());
            break;
        }
        auto l = starten({});
        QVERIFY2(l->antworten(QStringLiteral("Return")), l->fehlerausgabe().constData());
        QVERIFY2(l->arbeitsfenster(), l->fehlerausgabe().constData());
        if (fall == sperrfall::volleDatenplatte) {
            // The new journal cannot be written: the window says so, the work is there all the same.
            QVERIFY2(l->antworten(QStringLiteral("Return")), l->fehlerausgabe().constData());
            QVERIFY(xprogramm::fokus(l->fenster));
        }
        const seiteninhalt s = seiteLesen(l->speichern());
        QCOMPARE(s.punkte, 1);
        QVERIFY(l->schliessen());
        QVERIFY(l->beendet());
        daten.reset(); // before the disk goes
    }

    // 6. A damaged journal: whatever can be read is offered; the file itself is kept aside under
    // another name, and a message says where.
    void beschaedigtesJournal_data()
    {
        QTest::addColumn<journalschaden>("schaden");
        QTest::addColumn<int>("zurueck");
        QTest::newRow("ein Byte im Kopf") << journalschaden::kopf << 2;
        QTest::newRow("ein Byte in jedem Satz des ersten Punkts") << journalschaden::ersterPunkt << 1;
        QTest::newRow("unbekannte Version") << journalschaden::version << 0;
    }
    void beschaedigtesJournal()
    {
        QFETCH(journalschaden, schaden);
        QFETCH(int, zurueck);
        QVERIFY(sitzungMitJournal(2));
        const QString pfad = journale().front();
        QByteArray j = dateiLesen(pfad);
        const std::vector<satzlage> s = saetze(j);
        QVERIFY(s.size() >= 3);
        switch (schaden) {
        case journalschaden::kopf: {
            QCOMPARE(s[0].art, 'K');
            j[s[0].inhalt + s[0].laenge / 2] = char(j[s[0].inhalt + s[0].laenge / 2] ^ 0x10);
            break;
        }
        case journalschaden::ersterPunkt: {
            // Every record of the first point: its samples, written at the release, and its MP3.
            const auto nummer = [&](const satzlage &l) {
                QDataStream d(j.mid(l.inhalt + 1, 8));
                quint64 k = 0;
                d >> k;
                return k;
            };
            const auto p = std::find_if(s.begin(), s.end(), [](const satzlage &l) { return l.art == 'P'; });
            QVERIFY(p != s.end());
            const quint64 erster = nummer(*p);
            for (const satzlage &l : s)
                if (l.art == 'P' && nummer(l) == erster)
                    j[l.inhalt + l.laenge / 2] = char(j[l.inhalt + l.laenge / 2] ^ 0x10);
            break;
        }
        case journalschaden::version:
            j.replace(0, j.indexOf('\n'), "Klangmal-Wiederherstellung 97");
            break;
        }
        QVERIFY(schreibenNach(pfad, j));

        auto l = starten({QStringLiteral("foto.png")});
        QVERIFY(l->gestartet());
        if (zurueck > 0)
            QVERIFY2(l->antworten(QStringLiteral("Return")), l->fehlerausgabe().constData());
        // The message names the file kept aside.
        QVERIFY2(l->sagt(QStringLiteral("aufbewahrt")), l->fehlerausgabe().constData());
        const QStringList beiseite = QDir(journalordner()).entryList({QStringLiteral("*.beschaedigt")}, QDir::Files);
        QCOMPARE(beiseite.size(), 1);
        QCOMPARE(dateiLesen(QDir(journalordner()).filePath(beiseite.front())), j);
        QVERIFY2(QString::fromUtf8(l->fehlerausgabe()).contains(beiseite.front()), l->fehlerausgabe().constData());
        if (l->boxen(3000).size() == 1)
            QVERIFY(l->antworten(QStringLiteral("Return")));
        QVERIFY2(l->arbeitsfenster(), l->fehlerausgabe().constData());
        QCOMPARE(seiteLesen(l->speichern()).punkte, zurueck);
        QVERIFY(l->schliessen());
        QVERIFY(l->beendet());
    }

    // 7. The journal folder cannot be written at start: the window says that recovery is off and
    // why, once the first recording would go there.
    void journalordnerUnbeschreibbar()
    {
        QVERIFY(QDir().mkpath(daten->filePath(QStringLiteral("klangmal"))));
        QVERIFY(schreibenNach(journalordner(), "kein Ordner")); // a file where the folder should be
        auto l = starten({QStringLiteral("foto.png")});
        QVERIFY(l->arbeitsfenster());
        QTest::qWait(1200);
        QCOMPARE(l->prozess().fenster().size(), 1);
        QVERIFY(l->punkt(300, 300, 0.6));
        const QStringList b = l->boxen(10000);
        QCOMPARE(b.size(), 1);
        // The line for stderr may reach this side of the pipe after the box is on the screen.
        QString text;
        QVERIFY2(QTest::qWaitFor([&] {
                     text = QString::fromUtf8(l->fehlerausgabe());
                     return text.contains(QStringLiteral("Wiederherstellung")) && text.contains(QDir::toNativeSeparators(journalordner()));
                 }, 5000),
                 qPrintable(text));
        QVERIFY(l->antworten(QStringLiteral("Return")));
        QVERIFY(xprogramm::fokus(l->fenster));
        QCOMPARE(seiteLesen(l->speichern()).punkte, 1);
        QVERIFY(l->schliessen());
        QVERIFY(l->beendet());
    }

    // 8. The store of a reopened page's photos is removed while the program runs (a cleaner of the
    // temporary folder): s still writes every photo, and so does Speichern at the close question.
    void fotoablageGeloescht()
    {
        QVERIFY(seiteMachen(QStringLiteral("feedback.html"), {QStringLiteral("foto.png"), QStringLiteral("gruen.png")}, 1));
        auto l = starten({QStringLiteral("feedback.html")});
        QVERIFY(l->arbeitsfenster());
        QTest::qWait(1200);
        const auto ablageWeg = [&] {
            const QStringList a = QDir(tmp->path()).entryList({QStringLiteral("klangmal-fotos-*")}, QDir::Dirs);
            for (const QString &name : a)
                QDir(tmp->filePath(name)).removeRecursively();
            return !a.isEmpty();
        };
        QVERIFY(ablageWeg());
        QVERIFY(l->punkt(700, 300, 0.6));
        seiteninhalt s = seiteLesen(l->speichern());
        QCOMPARE(s.fotos, 2);
        QCOMPARE(s.punkte, 2);

        QVERIFY(l->punkt(900, 300, 0.6));
        QVERIFY(journalMit(2)); // the saved point's recording, kept with the page's record, and the new one
        (void)ablageWeg();
        const QString seite = ordner->filePath(QStringLiteral("feedback.html"));
        QVERIFY(QFile::remove(seite));
        QTest::qWait(300);
        QVERIFY(l->schliessen());
        QVERIFY(l->antworten(QStringLiteral("Return"))); // Speichern
        QVERIFY2(l->beendet(30000), l->fehlerausgabe().constData());
        QCOMPARE(l->prozess().p.exitCode(), 0);
        s = seiteLesen(dateiLesen(seite));
        QCOMPARE(s.fotos, 2);
        QCOMPARE(s.punkte, 3);
        QVERIFY(journale().isEmpty());
    }

    // 9. What a killed session leaves (the store of its page's photos, its lock) goes at a later start.
    void resteNachKill()
    {
        QVERIFY(seiteMachen(QStringLiteral("seite.html"), {QStringLiteral("foto.png")}, 1));
        {
            auto l = starten({QStringLiteral("seite.html")});
            QVERIFY(l->arbeitsfenster());
            QTest::qWait(800);
            QVERIFY(l->toeten());
        }
        QCOMPARE(QDir(tmp->path()).entryList({QStringLiteral("klangmal-fotos-*")}, QDir::Dirs).size(), 1);
        QCOMPARE(QDir(journalordner()).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 1);
        auto l = starten({QStringLiteral("foto.png")});
        QVERIFY(l->arbeitsfenster());
        QVERIFY(QTest::qWaitFor([&] { return QDir(tmp->path()).entryList({QStringLiteral("klangmal-fotos-*")}, QDir::Dirs).isEmpty(); }, 10000));
        // Only the running session's own lock is left.
        QCOMPARE(QDir(journalordner()).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 1);
        QVERIFY(QDir(journalordner()).entryList({QStringLiteral("*.lock")}, QDir::Files).front().startsWith(l->prozess().pid() + u'-'));
        QVERIFY(l->schliessen());
        QVERIFY(l->beendet());
    }

    // 11. Messages that name the cause and what to do: a page saved as UTF-16 by an editor, and a
    // working folder with no space left.
    void meldungen()
    {
        QVERIFY(seiteMachen(QStringLiteral("seite.html"), {QStringLiteral("foto.png")}, 1));
        const QString text = QString::fromLatin1(dateiLesen(ordner->filePath(QStringLiteral("seite.html"))));
        QByteArray utf16("\xff\xfe", 2);
        for (const QChar c : text)
            utf16.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        QVERIFY(schreibenNach(ordner->filePath(QStringLiteral("utf16.html")), utf16));
        {
            auto l = starten({QStringLiteral("utf16.html"), QStringLiteral("foto.png")});
            QVERIFY(l->sagt(QStringLiteral("UTF-16")));
            QVERIFY2(!l->fehlerausgabe().contains("kein lesbares Bild"), l->fehlerausgabe().constData());
            QVERIFY(l->fehlerausgabe().contains("UTF-8"));
            QVERIFY(l->antworten(QStringLiteral("Return")));
            QVERIFY(l->arbeitsfenster());
            QVERIFY(l->schliessen());
            QVERIFY(l->beendet());
        }

        kleineplatte platte(256 << 10);
        PLATTE_NOETIG(platte);
        QVERIFY(QFile::copy(ordner->filePath(QStringLiteral("foto.png")), platte.pfad(QStringLiteral("foto.png"))));
        QVERIFY(platte.fuellen());
        lauf l({QStringLiteral("foto.png")}, platte.pfad(), daten->path(), tmp->path());
        QVERIFY(l.arbeitsfenster());
        QTest::qWait(1200);
        QVERIFY(l.punkt(300, 300, 0.6));
        QVERIFY(l.taste(QStringLiteral("s")));
        QVERIFY2(l.sagt(QStringLiteral("wurde nicht gespeichert")), l.fehlerausgabe().constData());
        const QString meldung = QString::fromUtf8(l.fehlerausgabe());
        QVERIFY2(meldung.contains(QStringLiteral("kein Platz")) && !meldung.contains(QStringLiteral("nbekannte")), qPrintable(meldung));
        QVERIFY(l.toeten());
    }

    // Failures the user can act on reach the window as the notice, besides their line on stderr:
    // w without an output device, a recording that cannot be encoded, a photo changed before it
    // was drawn.
    void fehlerImFenster_data()
    {
        QTest::addColumn<fehlerfall>("fall");
        QTest::addColumn<QString>("text");
        QTest::newRow("w ohne Ausgabegerät") << fehlerfall::wiedergabeOhneGeraet << QStringLiteral("Keine Wiedergabe");
        QTest::newRow("MP3 scheitert") << fehlerfall::kodierungScheitert << QStringLiteral("MP3");
        QTest::newRow("Foto verändert") << fehlerfall::fotoVeraendert << QStringLiteral("drei.png");
    }
    void fehlerImFenster()
    {
        QFETCH(fehlerfall, fall);
        QFETCH(QString, text);
        QProcessEnvironment u;
        QStringList woerter{QStringLiteral("foto.png")};
        switch (fall) {
        case fehlerfall::wiedergabeOhneGeraet:
            QVERIFY(seiteMachen(QStringLiteral("seite.html"), {QStringLiteral("foto.png")}, 1));
            woerter = {QStringLiteral("seite.html")};
            // No sound server and an ALSA whose only device does not exist.
            u.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nirgends/pulse"));
            u.insert(QStringLiteral("ALSA_CONFIG_PATH"), tmp->filePath(QStringLiteral("keine-alsa.conf")));
            QVERIFY(schreibenNach(tmp->filePath(QStringLiteral("keine-alsa.conf")), "pcm.!default { type hw card 99 }\n"));
            break;
        case fehlerfall::kodierungScheitert: {
            // An ffmpeg that answers the search but encodes nothing.
            QVERIFY(QDir().mkpath(tmp->filePath(QStringLiteral("bin"))));
            const QString f = tmp->filePath(QStringLiteral("bin/ffmpeg"));
            QVERIFY(schreibenNach(f, "#!/bin/sh\necho kaputt >&2\nexit 1\n"));
            QVERIFY(QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            u.insert(QStringLiteral("PATH"), tmp->filePath(QStringLiteral("bin")) + u':' + qEnvironmentVariable("PATH"));
            break;
        }
        case fehlerfall::fotoVeraendert:
            woerter = {QStringLiteral("foto.png"), QStringLiteral("gruen.png"), QStringLiteral("drei.png")};
            break;
        }
        auto l = starten(woerter, u);
        QVERIFY(l->arbeitsfenster());
        QTest::qWait(1500);
        // A notice of the start (no microphone) has gone before the failure is provoked.
        QVERIFY(hinweis(*l, false, 12000));
        const qsizetype vorher = l->fehlerausgabe().size();
        switch (fall) {
        case fehlerfall::wiedergabeOhneGeraet:
            QVERIFY(l->taste(QStringLiteral("w"), 100, 252));
            break;
        case fehlerfall::kodierungScheitert: {
            // A tone: the recording is not silent, so no notice but the failure's.
            audiotest::einspielen ton(audiotest::sinus(440, 2.0));
            QTest::qWait(300);
            QVERIFY(l->punkt(300, 300, 0.6));
            break;
        }
        case fehlerfall::fotoVeraendert: {
            QImage b(800, 600, QImage::Format_RGB32);
            b.fill(Qt::black);
            QVERIFY(b.save(ordner->filePath(QStringLiteral("drei.png"))));
            QVERIFY(l->taste(QStringLiteral("space")));
            QVERIFY(l->taste(QStringLiteral("space")));
            QVERIFY(l->taste(QStringLiteral("space")));
            break;
        }
        }
        QVERIFY2(l->sagt(text), l->fehlerausgabe().constData());
        QVERIFY2(l->fehlerausgabe().mid(vorher).contains(text.toUtf8()), l->fehlerausgabe().constData());
        QVERIFY2(hinweis(*l), l->fehlerausgabe().constData());
        QVERIFY(l->toeten());
    }
};

XTEST_MAIN(test_verluste_x11)

#include "test_verluste_x11.moc"
