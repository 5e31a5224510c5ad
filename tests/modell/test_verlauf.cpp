// Undo and redo on a session's photos and points, as one linear history: placings, removals and
// pictures added (with the points a page brought), taken back last first and made again in order.
#include "modell/sitzung.h"
#include "modell/verlauf.h"

#include <QTest>

using namespace modell;

namespace {

foto bild(int k)
{
    foto f;
    f.datei = QStringLiteral("/bilder/%1.jpg").arg(k);
    f.pixel = {800, 600};
    return f;
}

// "s0 e1 h3 h2p z y": a point placed on photo 0, point 1 removed, 3 pictures added (p: a page
// whose first photo brings a point), an undo, a redo.
void ausfuehren(sitzung &s, verlauf &v, const QString &folge)
{
    for (const QString &wort : folge.split(u' ', Qt::SkipEmptyParts)) {
        const int n = wort.mid(1).remove(u'p').toInt();
        if (wort == QStringLiteral("z")) {
            v.rueckgaengig(s);
        } else if (wort == QStringLiteral("y")) {
            v.wiederholen(s);
        } else if (wort.front() == u's') {
            s.p.anhaengen({n, 0.5, 0.5, rotDunkel}, nullptr);
            v.neu({aenderung::art::gesetzt, s.p.anzahl() - 1, s.p.eintragVon(s.p.anzahl() - 1)});
        } else if (wort.front() == u'e') {
            std::optional<punkteliste::eintrag> e = s.p.loeschen(n);
            v.neu({aenderung::art::entfernt, n, std::move(*e)});
        } else if (wort.front() == u'h') {
            aenderung a{aenderung::art::hinzugefuegt, int(s.f.foto.size())};
            for (int k = 0; k < n; ++k) {
                a.fotos.push_back(bild(int(s.f.foto.size())));
                a.dateien << a.fotos.back().datei;
                s.f.foto.push_back(a.fotos.back());
                s.f.argumente << a.fotos.back().datei;
            }
            if (wort.endsWith(u'p')) {
                s.p.anhaengen({a.nummer, 0.25, 0.25, gruenDunkel}, nullptr);
                a.punkte.push_back(s.p.eintragVon(s.p.anzahl() - 1));
            }
            v.neu(std::move(a));
        }
    }
}

// Each point as its photo number and kennung.
QString punkte(const sitzung &s)
{
    QStringList w;
    for (int i = 0; i < s.p.anzahl(); ++i)
        w << QStringLiteral("%1:%2").arg(s.p.fotonummer(i)).arg(s.p.kennung(i));
    return w.join(u' ');
}

} // namespace

class test_verlauf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void verlauf_data()
    {
        QTest::addColumn<QString>("folge");
        QTest::addColumn<int>("fotos");
        QTest::addColumn<QString>("punkte");
        QTest::addColumn<bool>("kannRueckgaengig");
        QTest::addColumn<bool>("kannWiederholen");
        QTest::addColumn<int>("fotoschritte"); // undos and redos that changed the photos
        QTest::newRow("Bilder hinzugefügt, rückgängig") << "h3 z" << 2 << "" << false << true << 1;
        QTest::newRow("… und wiederholt") << "h3 z y" << 5 << "" << true << false << 2;
        QTest::newRow("ein Punkt auf ein neues Bild: erst der Punkt") << "h3 s3 z" << 5 << "" << true << true << 0;
        QTest::newRow("… dann die Bilder") << "h3 s3 z z" << 2 << "" << false << true << 1;
        QTest::newRow("… beides wiederholt") << "h3 s3 z z y y" << 5 << "3:0" << true << false << 2;
        QTest::newRow("eine Seite mit ihrem Punkt") << "s0 h2p z" << 2 << "0:0" << true << true << 1;
        QTest::newRow("… wiederholt, derselbe Punkt") << "s0 h2p z y" << 4 << "0:0 2:1" << true << false << 2;
        QTest::newRow("zweimal hinzugefügt") << "h1 h2 z" << 3 << "" << true << true << 1;
        QTest::newRow("… beides rückgängig, eins wiederholt") << "h1 h2 z z y" << 3 << "" << true << true << 3;
        QTest::newRow("eine neue Änderung vergisst die Bilder") << "h3 z s1 y" << 2 << "1:0" << true << false << 1;
        QTest::newRow("entfernt vor dem Hinzufügen") << "s0 s1 e0 h1 z z" << 2 << "0:0 1:1" << true << true << 1;
        QTest::newRow("nichts mehr rückgängig") << "h1 z z z" << 2 << "" << false << true << 1;
    }
    void verlauf()
    {
        QFETCH(QString, folge);
        QFETCH(int, fotos);
        QFETCH(QString, punkte);
        QFETCH(bool, kannRueckgaengig);
        QFETCH(bool, kannWiederholen);
        QFETCH(int, fotoschritte);
        sitzung s;
        for (int k = 0; k < 2; ++k) {
            s.f.foto.push_back(bild(k));
            s.f.argumente << s.f.foto.back().datei;
        }
        modell::verlauf v;
        const quint64 stand = s.f.stand;
        ausfuehren(s, v, folge);
        QCOMPARE(int(s.f.foto.size()), fotos);
        QCOMPARE(s.f.argumente.size(), qsizetype(fotos));
        for (int k = 0; k < fotos; ++k)
            QCOMPARE(s.f.argumente[k], QStringLiteral("/bilder/%1.jpg").arg(k));
        QCOMPARE(::punkte(s), punkte);
        QCOMPARE(v.kannRueckgaengig(), kannRueckgaengig);
        QCOMPARE(v.kannWiederholen(), kannWiederholen);
        // Every undo or redo of pictures is a change of the photos, even back to where they were.
        QCOMPARE(s.f.stand - stand, quint64(fotoschritte));
    }

    // The photos of an add come back only behind the others as they were: an add undone cannot
    // be redone onto a column that is not where it was.
    void nurAnSeinerStelle()
    {
        sitzung s;
        s.f.foto = {bild(0)};
        s.f.argumente << s.f.foto[0].datei;
        modell::verlauf v;
        ausfuehren(s, v, QStringLiteral("h2 z"));
        s.f.foto.push_back(bild(1)); // not through the history
        QVERIFY(!v.wiederholen(s));
        QCOMPARE(s.f.foto.size(), size_t(2));
    }
};

QTEST_GUILESS_MAIN(test_verlauf)
#include "test_verlauf.moc"
