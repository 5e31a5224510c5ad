// The picture store with real files: every photo gets a preview and its checksum, sharp copies
// stay within the budget and follow the view, a very tall photo is resampled in bands, a file
// changed after opening is never shown anew, and a page's photo is decoded from its bytes.
#include "dokumente.h"
#include "vipsbild.h"

#include "bild/bildbibliothek.h"
#include "bild/bildspeicher.h"
#include "bild/fotoladen.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <vips/vips8>

using namespace bild;

namespace {

QColor farbe(int k)
{
    return QColor::fromHsv((k * 47) % 360, 200, 220);
}

void speichern(const vips::VImage &bild, const QString &pfad)
{
    bild.write_to_file(QFile::encodeName(pfad).constData());
}

vips::VImage einfarbig(int breite, int hoehe, QColor c)
{
    return vips::VImage::black(breite, hoehe).new_from_image(std::vector<double>{double(c.red()), double(c.green()), double(c.blue())})
        .cast(VIPS_FORMAT_UCHAR).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

std::vector<bildquelle> quellen(const modell::fotoliste &f)
{
    std::vector<bildquelle> q;
    for (const modell::foto &b : f.foto)
        q.push_back(bildquelle::von(b));
    return q;
}

bildansicht spalte(const modell::fotoliste &f, int breite, long long shift, int fensterhoehe)
{
    bildansicht a;
    a.breite = breite;
    for (const modell::foto &b : f.foto)
        a.hoehen.push_back(modell::foto::anzeigehoehe(b.pixel, breite));
    a.shift = shift;
    a.fensterhoehe = fensterhoehe;
    return a;
}

bool nahe(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
}

} // namespace

class test_bildspeicher : public QObject
{
    Q_OBJECT
    QTemporaryDir ordner;
    modell::fotoliste vierzig;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(ordner.isValid());
        bildbibliothek::sicherstellen();
        QStringList pfade;
        for (int k = 0; k < 40; ++k) {
            pfade << ordner.filePath(QStringLiteral("f%1.png").arg(k));
            speichern(einfarbig(800, 600, farbe(k)), pfade.back());
        }
        vierzig = fotolisteLaden(pfade, nullptr);
        QCOMPARE(vierzig.foto.size(), std::size_t(40));
    }

    // Forty photos of 5.4 MB each at 1344 wide, a budget of 12 MB: the photo in view and the next
    // are sharp, every photo has its preview and its checksum, and nothing else is held.
    void budgetUndVorschauen()
    {
        const qint64 budget = 12 << 20;
        bildspeicher s(quellen(vierzig), budget);
        std::vector<int> gelesen;
        connect(&s, &bildspeicher::gelesen, &s, [&](int k, quint64) { gelesen.push_back(k); });
        s.anzeigen(spalte(vierzig, 1344, 0, 756));
        QTRY_VERIFY_WITH_TIMEOUT(s.ruhig(), 60000);
        QVERIFY(s.scharf(0));
        QVERIFY(s.sichtbareScharf());
        QVERIFY2(s.scharfBytes() <= budget, qPrintable(QString::number(s.scharfBytes())));
        QCOMPARE(gelesen.size(), std::size_t(40));
        for (int k = 0; k < 40; ++k) {
            const bildspeicher::darstellung &d = s.bild(k);
            QVERIFY2(!d.vorschau.isNull(), qPrintable(QString::number(k)));
            QCOMPARE(d.vorschau.size(), bildspeicher::vorschaugroesse(QSize(800, 600)));
            QVERIFY2(nahe(d.vorschau.pixelColor(10, 10), farbe(k)), qPrintable(QString::number(k)));
            QVERIFY(k < 3 || d.scharf.isNull());
        }
        QCOMPARE(s.bild(0).scharf.size(), QSize(1344, 1008));
        QVERIFY(nahe(s.bild(0).scharf.pixelColor(700, 500), farbe(0)));

        // Far down the column: the photo there becomes sharp, the first ones are let go.
        s.anzeigen(spalte(vierzig, 1344, -30LL * 1009, 756));
        QTRY_VERIFY_WITH_TIMEOUT(s.ruhig(), 60000);
        QVERIFY(s.sichtbareScharf());
        QVERIFY(nahe(s.bild(30).scharf.pixelColor(700, 500), farbe(30)));
        QVERIFY(s.bild(0).scharf.isNull());
        QVERIFY2(s.scharfBytes() <= budget, qPrintable(QString::number(s.scharfBytes())));
    }

    // At a device pixel ratio of 2, copies are twice as wide as the layout, their ratio set so
    // that the painter draws them 1:1.
    void geraetepixel()
    {
        bildspeicher s(quellen(vierzig));
        bildansicht a = spalte(vierzig, 672, 0, 378);
        a.dpr = 2;
        s.anzeigen(a);
        QTRY_VERIFY_WITH_TIMEOUT(s.sichtbareScharf(), 30000);
        QCOMPARE(s.bild(0).scharf.size(), QSize(1344, 1008));
        QCOMPARE(s.bild(0).scharf.devicePixelRatio(), 2.0);
        a.dpr = 1.5;
        s.anzeigen(a);
        QTRY_VERIFY_WITH_TIMEOUT(s.sichtbareScharf(), 30000);
        QCOMPARE(s.bild(0).scharf.size(), QSize(1008, 756));
    }

    // A document's pages are made from the document at the device pixels of the view, at every
    // ratio: the copy is exactly the page made at that size, not a resample of a smaller one.
    void dokumentseiteBeiGeraetepixeln_data()
    {
        QTest::addColumn<double>("dpr");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1,5") << 1.5;
        QTest::newRow("2") << 2.0;
        QTest::newRow("3") << 3.0;
    }
    void dokumentseiteBeiGeraetepixeln()
    {
        QFETCH(double, dpr);
        const QString pdf = dokumente::pdfAus(ordner, QStringLiteral("seiten.pdf"),
                                              {dokumente::tapete(QStringLiteral("Autumn"), QStringLiteral("1280x800")),
                                               dokumente::tapete(QStringLiteral("Path"), QStringLiteral("1280x800"))});
        QVERIFY(!pdf.isEmpty());
        const modell::fotoliste f = fotolisteLaden({pdf}, nullptr);
        QCOMPARE(f.foto.size(), std::size_t(2));
        bildspeicher s(quellen(f));
        bildansicht a = spalte(f, 672, -(modell::foto::anzeigehoehe(f.foto[0].pixel, 672) + 1), 378);
        a.dpr = dpr;
        s.anzeigen(a);
        QTRY_VERIFY_WITH_TIMEOUT(s.sichtbareScharf(), 30000);
        const QImage &scharf = s.bild(1).scharf;
        const QSize geraet(int(std::ceil(672 * dpr)), scharf.height());
        QCOMPARE(scharf.width(), geraet.width());
        const QSize ganz(geraet.width(), modell::foto::anzeigehoehe(f.foto[1].pixel, geraet.width()));
        const basis::ergebnis<bildbibliothek::skaliert> direkt = bildbibliothek::skalieren(pdf, QStringLiteral("pdfload"), ganz.width(), ganz.height(), s.bild(1).scharfVon,
                                                                                    s.bild(1).scharfVon + scharf.height(), nullptr, 1);
        QVERIFY2(direkt, qPrintable(direkt.satz()));
        QImage gleich = scharf.convertToFormat(QImage::Format_RGB32);
        gleich.setDevicePixelRatio(1);
        QCOMPARE(gleich, direkt->bild.convertToFormat(QImage::Format_RGB32));
    }

    // A strip 100 times as tall as wide, 134400 rows at 1344 wide: only the rows around the view
    // are resampled, and they show the right part of the picture.
    void hohesBildInBaendern()
    {
        const QString pfad = ordner.filePath(QStringLiteral("streifen.png"));
        vips::VImage streifen = einfarbig(200, 1000, farbe(0));
        for (int i = 1; i < 20; ++i)
            streifen = streifen.join(einfarbig(200, 1000, farbe(i)), VIPS_DIRECTION_VERTICAL);
        speichern(streifen, pfad);
        const modell::fotoliste f = fotolisteLaden({pfad}, nullptr);
        QCOMPARE(f.foto.size(), std::size_t(1));
        bildspeicher s(quellen(f));
        const long long oben = -50000;
        s.anzeigen(spalte(f, 1344, oben, 756));
        QTRY_VERIFY_WITH_TIMEOUT(s.ruhig(), 60000);
        QVERIFY(s.scharf(0));
        const bildspeicher::darstellung &d = s.bild(0);
        QCOMPARE(d.scharfGroesse, QSize(1344, 134400));
        QVERIFY2(d.scharf.height() <= 6 * 1024, qPrintable(QString::number(d.scharf.height())));
        QVERIFY(d.scharfVon <= 50000 && d.scharfVon + d.scharf.height() >= 50756);
        // Row 50378 of the display is source row 7497: the eighth stripe.
        QVERIFY(nahe(d.scharf.pixelColor(600, 50378 - d.scharfVon), farbe(7)));
        QVERIFY(!d.vorschau.isNull());
    }

    // A page's photo in its storage, a strip in bands: decoded from its bytes, never from the file
    // it is named after (here the page, which is no picture), and without a checksum to read.
    void fotoImSpeicher()
    {
        vips::VImage streifen = einfarbig(200, 1000, farbe(0));
        for (int i = 1; i < 20; ++i)
            streifen = streifen.join(einfarbig(200, 1000, farbe(i)), VIPS_DIRECTION_VERTICAL);
        const QByteArray png = vipsKodiert(streifen, ".png");
        const QString seite = ordner.filePath(QStringLiteral("feedback.html"));
        QFile text(seite);
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("<!DOCTYPE html>\n") > 0);
        text.close();

        modell::fotoablageschreiber ablage;
        const basis::ergebnis<modell::fotobytes> abgelegt = ablage.ablegen(png);
        QVERIFY2(abgelegt, qPrintable(abgelegt ? QString() : abgelegt.satz()));
        const modell::fotobytes &bytes = *abgelegt;
        modell::fotoliste f;
        f.foto.push_back(fotoAusSpeicher(seite, bytes, QStringLiteral("image/png"), QSize(200, 20000)));
        QVERIFY(f.foto[0].bytes);
        QCOMPARE(f.foto[0].lader, QStringLiteral("pngload_buffer"));
        bildspeicher s(quellen(f));
        int gelesen = 0;
        connect(&s, &bildspeicher::gelesen, &s, [&] { ++gelesen; });
        QSignalSpy bereit(&s, &bildspeicher::bereit);
        s.sofort(spalte(f, 1344, 0, 756));
        QVERIFY(bereit.count() == 1 || bereit.wait(30000));
        QVERIFY(s.scharf(0));
        s.anzeigen(spalte(f, 1344, -50000, 756));
        QTRY_VERIFY_WITH_TIMEOUT(s.ruhig(), 60000);
        QVERIFY(s.scharf(0));
        const bildspeicher::darstellung &d = s.bild(0);
        QVERIFY2(d.scharf.height() <= 6 * 1024, qPrintable(QString::number(d.scharf.height())));
        QVERIFY(nahe(d.scharf.pixelColor(600, 50378 - d.scharfVon), farbe(7)));
        QVERIFY(!d.vorschau.isNull());
        QVERIFY(nahe(d.vorschau.pixelColor(d.vorschau.width() / 2, 0), farbe(0)));
        QCOMPARE(gelesen, 0);
    }

    // A file replaced after opening: neither its checksum nor a copy of the new content comes back.
    void veraenderteDatei()
    {
        const QString pfad = ordner.filePath(QStringLiteral("wechsel.png"));
        speichern(einfarbig(800, 600, Qt::red), pfad);
        const modell::fotoliste f = fotolisteLaden({pfad}, nullptr);
        QTest::qWait(20);
        speichern(einfarbig(800, 600, Qt::blue), pfad + QStringLiteral(".neu.png"));
        QVERIFY(QFile::remove(pfad));
        QVERIFY(QFile::rename(pfad + QStringLiteral(".neu.png"), pfad));
        bildspeicher s(quellen(f));
        int gelesen = 0;
        connect(&s, &bildspeicher::gelesen, &s, [&] { ++gelesen; });
        s.anzeigen(spalte(f, 1344, 0, 756));
        QTRY_VERIFY_WITH_TIMEOUT(s.ruhig(), 30000);
        QCOMPARE(gelesen, 0);
        QVERIFY(s.bild(0).scharf.isNull());
        QVERIFY(s.bild(0).vorschau.isNull());
    }
};

QTEST_GUILESS_MAIN(test_bildspeicher)
#include "test_bildspeicher.moc"
