// The working window on a high-resolution screen: the photo on screen, read back in device pixels,
// against a full Lanczos3 resample of the same photo at its device size. A 24 MP photo shrunk
// while loading and small photos enlarged to the column, when the window opens, after a change of
// width and scrolled up past the top of the column. Run with QT_SCALE_FACTOR=1, =1.5 and =2, and
// on two screens of different ratios (the window moves across).
#include "bilddatei.h"

#include "bild/bildbibliothek.h"
#include "bild/bildspeicher.h"
#include "bild/fotoladen.h"
#include "fenster/arbeitsfenster.h"
#include "fenster/leinwand.h"
#include "lanczos3.h"
#include "modell/sitzung.h"
#include "modell/spaltenansicht.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <vips/vips8>

#include <algorithm>

using namespace fenster;

namespace {

// Fine detail that a resample at the logical width and an enlargement by the painter would
// blur: thin lines of several spacings, edges, and noise, on colour gradients.
vips::VImage feinesBild(int breite, int hoehe)
{
    vips::VImage x = vips::VImage::xyz(breite, hoehe);
    vips::VImage linien = ((x[0] % 9) < 2).ifthenelse(255, 0) + ((x[1] % 13) < 3).ifthenelse(-120, 0);
    vips::VImage r = x[0] * (200.0 / breite) + linien * 0.5;
    vips::VImage g = x[1] * (200.0 / hoehe) + ((x[0] / 40 + x[1] / 40) % 2) * 50;
    vips::VImage b = linien * 0.7 + 40;
    vips::VImage rausch = vips::VImage::gaussnoise(breite, hoehe, vips::VImage::option()->set("sigma", 8.0));
    return (r.bandjoin(g).bandjoin(b) + rausch).cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

} // namespace

class test_geraetepixel : public QObject
{
    Q_OBJECT
    QTemporaryDir ordner;
    QString bild;
    QHash<QString, QImage> referenzen;

    // The whole photo resampled with Lanczos3 to its device size, made once for each.
    const QImage &referenz(const QString &pfad, QSize groesse)
    {
        QImage &ref = referenzen[QStringLiteral("%1 %2×%3").arg(pfad).arg(groesse.width()).arg(groesse.height())];
        if (ref.isNull())
            ref = pruefbild::lanczos3(vips::VImage::new_from_file(QFile::encodeName(pfad).constData()), groesse);
        return ref;
    }

    // Photo 0's part of the canvas as the screen shows it, against the reference at its device
    // size; the photo may start below the canvas's top. The best of the rows one above and below
    // counts: a fractional ratio puts the photo's top between device rows.
    double vergleichen(arbeitsfenster &w, const QString &pfad)
    {
        const qreal dpr = w.flaeche().devicePixelRatioF();
        const modell::foto &f = w.zustand().f.foto.front();
        const QSize geraet = bild::bildspeicher::geraetegroesse(w.ansicht().breite, w.ansicht().hoehen.front(), dpr);
        QImage bildschirm = w.flaeche().grab().toImage();
        if (bildschirm.size() != (QSizeF(w.flaeche().size()) * dpr).toSize())
            return 0; // not read back in device pixels
        bildschirm.setDevicePixelRatio(1);
        const QImage &ref = referenz(pfad, geraet);
        // For comparison, what a copy at the logical width enlarged by the painter would give.
        const QImage logisch = bild::bildbibliothek::skalieren(pfad, f.lader, w.ansicht().breite, w.ansicht().hoehen.front())->bild
                                   .scaled(geraet, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int oben = qRound(double(w.ansicht().shift) * dpr);
        double db = 0, dbLogisch = 0;
        for (const int versatz : {-1, 0, 1}) {
            // The part of the photo the canvas shows (a window larger than its screen is cut down to it).
            const int erste = std::max(0, -(oben + versatz));
            const int spalten = std::min(geraet.width(), bildschirm.width());
            const int zeilen = std::min(geraet.height(), bildschirm.height() - (oben + versatz)) - erste;
            if (zeilen < 100)
                return 0;
            const QImage gezeigt = bildschirm.copy(0, oben + versatz + erste, spalten, zeilen);
            db = std::max(db, psnr(gezeigt, ref.copy(0, erste, spalten, zeilen)));
            dbLogisch = std::max(dbLogisch, psnr(logisch.copy(0, erste, spalten, zeilen), ref.copy(0, erste, spalten, zeilen)));
        }
        qInfo("Verhältnis %.2f, Foto %d × %d auf %d × %d Gerätepixeln, oben bei %d: %.1f dB gegen Lanczos3 "
              "(in logischer Breite vergrößert: %.1f dB)", dpr, f.pixel.width(), f.pixel.height(), geraet.width(),
              geraet.height(), oben, db, dbLogisch);
        return db;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(ordner.isValid());
        bild::bildbibliothek::sicherstellen();
        bild = ordner.filePath(QStringLiteral("fein.jpg"));
        feinesBild(6000, 4000).jpegsave(QFile::encodeName(bild).constData(), vips::VImage::option()->set("Q", 95));
        // Two photos narrower than the column, enlarged to it.
        feinesBild(600, 800).pngsave(QFile::encodeName(ordner.filePath(QStringLiteral("klein.png"))).constData());
        feinesBild(448, 300).jpegsave(QFile::encodeName(ordner.filePath(QStringLiteral("klein.jpg"))).constData(),
                                      vips::VImage::option()->set("Q", 95));
    }

    // How the photo came to be where it is: the window just opened, its width changed (narrowed
    // to three quarters and widened back, each laid out by the width watcher), or the column
    // scrolled up past its top with the key held, so that a band of background lies above photo 0.
    void scharfInGeraetepixeln_data()
    {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("weg");
        for (const char *datei : {"fein.jpg", "klein.png", "klein.jpg"})
            for (const char *weg : {"geoeffnet", "breite", "ueberDemAnfang"})
                QTest::addRow("%s %s", datei, weg) << QString::fromLatin1(datei) << QString::fromLatin1(weg);
    }

    void scharfInGeraetepixeln()
    {
        QFETCH(QString, datei);
        QFETCH(QString, weg);
        if (QGuiApplication::screens().size() > 1)
            QSKIP("Nur auf einem Bildschirm");
        const QString pfad = ordner.filePath(datei);
        const qreal dpr = QGuiApplication::primaryScreen()->devicePixelRatio();
        // The screen of the facts: 1920 × 1080 device pixels.
        arbeitsfenster w(bild::fotolisteLaden({pfad}, nullptr), QString(), (QSizeF(1920, 1080) / dpr).toSize());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY_WITH_TIMEOUT(w.bilder().sichtbareScharf(), 30000);
        const int breite = w.ansicht().breite;
        if (weg == QLatin1String("breite")) {
            w.waechterStarten();
            for (const int neu : {breite * 3 / 4, breite}) {
                w.resize(neu, w.height());
                QTRY_COMPARE_WITH_TIMEOUT(w.ansicht().breite, neu, 5000);
                QTest::qWait(300); // the window goes on being drawn while the copy is made
            }
        } else if (weg == QLatin1String("ueberDemAnfang")) {
            for (int i = 0; i < 2; ++i) { // at the keyboard's repeat rate
                QKeyEvent hinauf(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
                QVERIFY(w.tasteGedrueckt(&hinauf));
                QTest::qWait(35);
            }
            QVERIFY(w.ansicht().shift > 0);
        }
        // Once the window is left alone, the sharp copy replaces whatever stood in for it.
        const bool scharf = QTest::qWaitFor([&] { return w.bilder().ruhig() && w.bilder().sichtbareScharf(); }, 30000);
        const double db = vergleichen(w, pfad);
        QVERIFY2(scharf && db >= 40, qPrintable(QStringLiteral("%1 dB, %2").arg(db).arg(scharf ? "scharf" : "nicht scharf")));
        QCOMPARE(w.bilder().bild(0).scharf.width(), qRound(breite * dpr));
    }

    // Scrolled at once far down the column, the photos now in view have no sharp copy yet: their
    // previews stand in, enlarged to the photo's place in device pixels (the upper half of each
    // photo in its own colour, the lower half in another).
    void vorschauStehtEin()
    {
        QStringList pfade;
        const auto oberhalb = [](int k) { return QColor::fromHsv(k * 29 % 360, 200, 230); };
        const auto unterhalb = [](int k) { return QColor::fromHsv((k * 29 + 180) % 360, 230, 120); };
        for (int k = 0; k < 14; ++k) {
            QImage bild(800, 600, QImage::Format_RGB32);
            bild.fill(oberhalb(k));
            for (int zeile = 300; zeile < 600; ++zeile)
                std::fill_n(reinterpret_cast<QRgb *>(bild.scanLine(zeile)), 800, unterhalb(k).rgb());
            pfade << ordner.filePath(QStringLiteral("zweifarbig%1.png").arg(k));
            QVERIFY(bild.save(pfade.back()));
        }
        arbeitsfenster w(bild::fotolisteLaden(pfade, nullptr), QString(), QSize(1280, 900));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY_WITH_TIMEOUT(w.bilder().ruhig(), 30000);
        for (int i = 0; i < 8; ++i) { // one page each, faster than a copy could be made
            QKeyEvent seite(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
            QVERIFY(w.tasteGedrueckt(&seite));
        }
        const qreal dpr = w.flaeche().devicePixelRatioF();
        const QImage bildschirm = w.flaeche().grab().toImage();
        const std::vector<int> sichtbar = w.flaeche().sichtbareFotos();
        QVERIFY(!sichtbar.empty());
        long long oben = w.ansicht().shift;
        int geprueft = 0;
        for (int k = 0; k < int(w.zustand().f.foto.size()); ++k) {
            // Rows 1/8 and 7/8 down the photo, and the middle of each half, where they are on the canvas.
            for (const auto &[anteil, farbe] : {std::pair{0.02, oberhalb(k)}, std::pair{0.25, oberhalb(k)},
                                                std::pair{0.75, unterhalb(k)}, std::pair{0.98, unterhalb(k)}}) {
                const double y = double(oben) + anteil * w.ansicht().hoehen[std::size_t(k)];
                if (y < 0 || y >= w.flaeche().height())
                    continue;
                QVERIFY2(std::find(sichtbar.begin(), sichtbar.end(), k) != sichtbar.end() && !w.bilder().scharf(k),
                         "ein Foto im Bild ist schon scharf");
                for (const double x : {0.02, 0.5, 0.98}) {
                    const QColor c = bildschirm.pixelColor(int(x * w.ansicht().breite * dpr), int(y * dpr));
                    QVERIFY2(std::abs(c.red() - farbe.red()) + std::abs(c.green() - farbe.green()) + std::abs(c.blue() - farbe.blue()) < 24,
                             qPrintable(QStringLiteral("Foto %1 bei %2/%3: %4 statt %5").arg(k).arg(x).arg(anteil)
                                            .arg(c.name(), farbe.name())));
                    ++geprueft;
                }
            }
            oben += w.ansicht().hoehen[std::size_t(k)] + 1;
        }
        QVERIFY(geprueft >= 6);
    }

    // Moved to a screen with twice the ratio, the photos are made anew at the new device width.
    void bildschirmwechsel()
    {
        const QList<QScreen *> schirme = QGuiApplication::screens();
        if (schirme.size() < 2 || schirme[0]->devicePixelRatio() == schirme[1]->devicePixelRatio())
            QSKIP("Nur auf zwei Bildschirmen verschiedener Verhältnisse");
        arbeitsfenster w(bild::fotolisteLaden({bild}, nullptr), QString(), QSize(1920, 1080));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY_WITH_TIMEOUT(w.bilder().sichtbareScharf(), 30000);
        const int breite = w.ansicht().breite;
        QScreen *vorher = w.screen();
        QScreen *nachher = schirme[0] == vorher ? schirme[1] : schirme[0];
        QCOMPARE(w.bilder().bild(0).scharf.width(), qRound(breite * vorher->devicePixelRatio()));

        w.windowHandle()->setScreen(nachher);
        w.move(nachher->geometry().topLeft());
        const int neu = qRound(breite * nachher->devicePixelRatio());
        QTRY_VERIFY_WITH_TIMEOUT(w.bilder().bild(0).scharf.width() == neu && w.bilder().sichtbareScharf(), 30000);
        QCOMPARE(w.ansicht().breite, breite); // the layout stays in logical pixels
        const double db = vergleichen(w, bild);
        QVERIFY2(db >= 40, qPrintable(QStringLiteral("%1 dB").arg(db)));
    }

    // A point's black outline, counted in device pixels across its middle row, is as wide against
    // the point at every ratio as at 1: the screen of the facts, 1920 device pixels wide.
    void umrissImVerhaeltnis()
    {
        if (QGuiApplication::screens().size() > 1)
            QSKIP("Nur auf einem Bildschirm");
        const qreal dpr = QGuiApplication::primaryScreen()->devicePixelRatio();
        modell::sitzung s;
        s.f = bild::fotolisteLaden({ordner.filePath(QStringLiteral("klein.png"))}, nullptr);
        s.p.anhaengen(modell::punkt{0, 0.5, 0.25, modell::rotDunkel}, nullptr);
        const int breite = int(0.7 * 1920 / dpr);
        const modell::spaltenansicht v = modell::spaltenansicht::von(s.f, breite);
        std::vector<bild::bildquelle> quellen{bild::bildquelle::von(s.f.foto.front())};
        bild::bildspeicher speicher(std::move(quellen));
        leinwand cv(s, v, speicher);
        cv.resize(breite, v.hoehen.front());
        cv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cv));
        QImage bild = cv.grab().toImage();
        QCOMPARE(bild.width(), qRound(breite * dpr));
        const int y = qRound(0.25 * v.hoehen.front() * dpr);
        const int mitte = qRound(0.5 * breite * dpr);
        // From the middle leftwards: red fill, then the outline, then the grey of the photo.
        int schwarz = 0, x = mitte;
        for (; x > 0 && bild.pixelColor(x, y).red() > 120; --x) {}
        const int rand = x;
        for (; x > 0 && qGray(bild.pixel(x, y)) < 110 && bild.pixelColor(x, y).red() <= 120; --x)
            ++schwarz;
        const double radius = mitte - x; // in device pixels, to the outline's outer edge
        qInfo("Verhältnis %.2f: Radius %.0f Gerätepixel, Umriss %d", dpr, radius, schwarz);
        QVERIFY2(rand < mitte && radius > 10, "kein Punkt in der Mitte");
        // At ratio 1 the radius is 17 and the outline 3 (2 to 4 with the antialiased edges).
        QVERIFY2(schwarz >= 2 && schwarz <= 4, qPrintable(QStringLiteral("Umriss %1 Gerätepixel").arg(schwarz)));
        QVERIFY2(schwarz / radius < 0.25, qPrintable(QStringLiteral("Umriss %1 bei Radius %2").arg(schwarz).arg(radius)));
    }
};

QTEST_MAIN(test_geraetepixel)
#include "test_geraetepixel.moc"
