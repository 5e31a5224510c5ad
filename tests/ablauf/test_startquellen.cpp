// Starting with pages: each word opens as what its content is, a page with its photos and points,
// pages and pictures mixed in order; a page opened and written again without changes is the same
// page, byte for byte, and after points come and go it is what a session of the same photos and
// points writes. Damaged, cut, crafted and foreign files are named with what is wrong, the rest
// opens. Real picture files, real MP3s from the real ffmpeg, the real page writer and reader.
#include "audiotest.h"
#include "datei.h"
#include "dokumente.h"
#include "spalte.h"

#include "ablauf/speichern.h"
#include "ablauf/tonaufnahme.h"
#include "ablauf/tonwiedergabe.h"
#include "ablauf/startquellen.h"
#include "bild/bildbibliothek.h"
#include "bild/fotoladen.h"
#include "erhalt/sitzungsjournal.h"
#include "modell/geometrie.h"
#include "modell/kommentartasten.h"
#include "modell/sitzung.h"
#include "seite/fotoformat.h"
#include "seite/seitenleser.h"
#include "ton/aufnahmestelle.h"
#include "ton/konverter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <mutex>

using namespace ablauf;

using namespace std::chrono_literals;

namespace {

using umbau = std::function<QByteArray(const QByteArray &)>;

// Replaces the first `alt` of the page by `neu`; an `alt` the page lacks gives an empty file.
umbau tauschen(const QByteArray &alt, const QByteArray &neu)
{
    return [alt, neu](const QByteArray &s) {
        const qsizetype i = s.indexOf(alt);
        return i < 0 ? QByteArray() : QByteArray(s).replace(i, alt.size(), neu);
    };
}

// Removes the lines that begin with `anfang`.
umbau ohneZeile(const QByteArray &anfang)
{
    return [anfang](const QByteArray &s) {
        const qsizetype i = s.indexOf(QByteArray("\n" + anfang));
        return i < 0 ? QByteArray() : QByteArray(s).remove(i + 1, s.indexOf('\n', i + 1) - i);
    };
}

} // namespace

class test_startquellen : public QObject
{
    Q_OBJECT

    QTemporaryDir ordner;
    QString jpeg, png, grau;   // picture files: a JPEG 800 × 600, a PNG 600 × 800, a PNG 400 × 300
    std::vector<QByteArray> mp3; // three tones
    QString seite;               // a page of the three photos and three points
    std::unique_ptr<ton::aufnahmestelle> stelle;

    QString bild(const QString &name, QSize groesse, QColor farbe)
    {
        QImage b(groesse, QImage::Format_RGB32);
        b.fill(farbe);
        for (int y = 0; y < groesse.height(); y += 7)
            b.setPixelColor(y % groesse.width(), y, Qt::white); // not one colour: a real JPEG
        const QString pfad = ordner.filePath(name);
        return b.save(pfad) ? pfad : QString();
    }

    // The window's session as it begins from the words: the photos laid out, the pages' points
    // placed with their recordings as the window places them.
    std::unique_ptr<spaltenprobe> sitzungAus(startquellen &&q, erhalt::sitzungsjournal &j)
    {
        auto s = std::make_unique<spaltenprobe>();
        s->f = std::move(q.fotos);
        s->v.anlegen(s->f, 1344);
        j.beginnen(*s, std::move(q.beginn), {}, [this](const erhalt::journalpunkt &p) { return griff(stelle->seitenaufnahme(p.mp3)); });
        return s;
    }

    // What a session of these picture files and points writes.
    QByteArray frischeSeite(const QStringList &bilder, const std::vector<seite::seitenpunkt> &punkte)
    {
        const QString ziel = ordner.filePath(QStringLiteral("frisch.html"));
        const modell::fotoliste f = bild::fotolisteLaden(bilder, nullptr);
        if (!seiteSpeichern(ziel, seite::seitenfotos(f), punkte, seite::zeilenende::lf))
            return {};
        return lesen(ziel);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(ordner.isValid());
        jpeg = bild(QStringLiteral("a.jpg"), {800, 600}, QColor(200, 30, 30));
        png = bild(QStringLiteral("b.png"), {600, 800}, QColor(30, 30, 200));
        grau = bild(QStringLiteral("c.png"), {400, 300}, QColor(90, 90, 90));
        QVERIFY(!jpeg.isEmpty() && !png.isEmpty() && !grau.isEmpty());
        for (double hz : {440.0, 660.0, 990.0}) {
            const basis::ergebnis<QByteArray> k = ton::alsMp3(ton::klang{audiotest::sinus(hz, 0.6)}, QString(), 30s);
            QVERIFY2(k, qPrintable(k.satz()));
            mp3.push_back(*k);
        }
        seite = ordner.filePath(QStringLiteral("alt.html"));
        const QByteArray text = frischeSeite({jpeg, png, grau}, {{{0, 0.25, 0.5, modell::rotDunkel}, mp3[0]},
                                                                 {{1, 19.0 / 42, 1.0, modell::gruenDunkel}, mp3[1]},
                                                                 {{2, 0.0, 1.0 / 3, modell::rotDunkel}, mp3[2]}});
        QVERIFY(schreibenNach(seite, text));
    }
    void init() { stelle = std::make_unique<ton::aufnahmestelle>(); }
    void cleanup() { stelle.reset(); }

    // After a crash the program is started again as before: a word the restored session holds
    // already opens no more, be it a file it came back from or a picture whose bytes a photo of
    // its page has; a file no longer as the journal knew it opens again.
    void schonWiederhergestellt()
    {
        const startquellen wieder = quellenOeffnen({seite}).result();
        QCOMPARE(wieder.fotos.foto.size(), size_t(3));
        const QString anders = bild(QStringLiteral("d.png"), {300, 200}, QColor(10, 200, 10));
        const QString kopie = ordner.filePath(QStringLiteral("kopie.jpg"));
        QFile::remove(kopie);
        QVERIFY(QFile::copy(jpeg, kopie));
        QCOMPARE(ohneWiederhergestellte({seite, jpeg, anders, png, kopie, grau}, {erhalt::quelleVon(seite, 3, 3)}, wieder.fotos),
                 QStringList{anders});

        // Pages by what they hold: one with nothing more than the session (the same page under
        // another name) opens no more, one with a point more opens.
        const QString gleich = ordner.filePath(QStringLiteral("gleich.html"));
        QFile::remove(gleich);
        QVERIFY(QFile::copy(seite, gleich));
        const QString mehr = ordner.filePath(QStringLiteral("mehr.html"));
        QVERIFY(schreibenNach(mehr, frischeSeite({jpeg}, {{{0, 0.5, 0.5, modell::gruenDunkel}, mp3[0]}})));
        QCOMPARE(ohneWiederhergestellte({gleich, mehr}, {}, wieder.fotos, wieder.beginn), QStringList{mehr});

        erhalt::journalquelle veraendert = erhalt::quelleVon(png, 1, 0);
        veraendert.groesse += 1;
        QCOMPARE(ohneWiederhergestellte({jpeg, png}, {erhalt::quelleVon(jpeg, 1, 0), veraendert}, {}), QStringList{png});
    }

    // Pages and pictures in the order of the words, two pages joined; the numbers of the pages'
    // points and of their photos go on across the words.
    void mischen()
    {
        const QString zweite = ordner.filePath(QStringLiteral("zwei.seite"));
        QVERIFY(schreibenNach(zweite, frischeSeite({grau}, {{{0, 0.75, 0.125, modell::gruenDunkel}, mp3[2]}})));
        startquellen q = quellenOeffnen({seite, png, zweite}).result();
        QVERIFY(q.fehler.empty());
        QCOMPARE(q.fotos.foto.size(), size_t(5));
        QCOMPARE(q.fotos.argumente, (QStringList{seite, seite, seite, png, zweite}));
        QCOMPARE(q.fotos.foto[0].medientyp, QStringLiteral("image/jpeg"));
        QVERIFY(q.fotos.foto[0].bytes); // a page's photo is held in memory
        QCOMPARE(*q.fotos.foto[0].bytes.lesen(), lesen(jpeg));
        QCOMPARE(q.fotos.foto[1].medientyp, QStringLiteral("image/png"));
        QCOMPARE(q.fotos.foto[1].pixel, QSize(600, 800));
        QVERIFY(!q.fotos.foto[3].bytes); // a picture file's photo is read from its file
        QCOMPARE(q.fotos.foto[3].datei, png);
        QVERIFY(q.fotos.foto[4].bytes);
        QCOMPARE(*q.fotos.foto[4].bytes.lesen(), lesen(grau));
        QCOMPARE(q.beginn.quellen.size(), size_t(3));
        QCOMPARE(q.beginn.quellen[0].fotos, 3);
        QCOMPARE(q.beginn.quellen[0].punkte, 3);
        QCOMPARE(q.beginn.quellen[1].punkte, 0);
        QCOMPARE(q.beginn.quellen[2].punkte, 1);
        QVERIFY(!q.beginn.ungespeichert);
        const auto &p = q.beginn.quellpunkte;
        QCOMPARE(p.size(), size_t(4));
        QCOMPARE(p[1].horizontaltext, QByteArray("0.4523809523809524"));
        QCOMPARE(p[1].mp3, mp3[1]);
        QCOMPARE(p[3].kennung, quint64(3));
        QCOMPARE(p[3].fotonummer, 4);
        QCOMPARE(p[3].farbe, modell::gruenDunkel);
        QCOMPARE(p[3].mp3, mp3[2]);

        // After a restored session's sources: numbers go on after its photos and points.
        modell::fotoliste f;
        f.foto.resize(2);
        f.argumente = {png, png};
        erhalt::sitzungsbeginn b;
        b.quellen = {erhalt::quelleVon(seite, 2, 5)};
        anfuegen(f, b, std::move(q));
        QCOMPARE(b.quellpunkte.size(), size_t(4));
        QCOMPARE(b.quellpunkte[0].kennung, quint64(5));
        QCOMPARE(b.quellpunkte[3].fotonummer, 6);
        QCOMPARE(b.quellen.size(), size_t(4));
        QCOMPARE(f.foto.size(), size_t(7));
    }

    // A PDF gives one photo per page, in order, among the other words; one with a password or
    // without pages is named in German and the rest opens. Saved, each page is a PNG of its size
    // that the page reader opens as a photo like any other, with its point on it.
    void dokumente()
    {
#ifdef Q_OS_WIN
        QSKIP("Die Windows-Fassung öffnet keine PDF-Dokumente (ihrer libvips fehlt poppler).");
#endif
        const QString hoch = bild(QStringLiteral("hoch.jpg"), {600, 900}, QColor(20, 160, 60));
        const QString pdf = dokumente::pdfAus(ordner, QStringLiteral("aufsatz.pdf"),
                                              {dokumente::tapete(QStringLiteral("Autumn"), QStringLiteral("1280x800")), hoch, grau});
        const QString geheim = dokumente::mitKennwort(ordner, QStringLiteral("geheim.pdf"), pdf);
        const QString leer = dokumente::ohneSeiten(ordner, QStringLiteral("leer.pdf"));
        QVERIFY(!pdf.isEmpty() && !geheim.isEmpty() && !leer.isEmpty());
        startquellen q = quellenOeffnen({jpeg, geheim, pdf, leer, png}).result();
        QCOMPARE(q.fotos.argumente, (QStringList{jpeg, pdf, pdf, pdf, png}));
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(q.fotos.foto[std::size_t(n + 1)].blatt, n);
            QCOMPARE(q.fotos.foto[std::size_t(n + 1)].medientyp, QStringLiteral("application/pdf"));
        }
        QCOMPARE(q.fotos.foto[0].blatt, -1);
        QCOMPARE(q.fotos.foto[1].pixel, QSize(2560, 1600));
        QCOMPARE(q.fotos.foto[2].pixel, QSize(1707, 2560));
        QCOMPARE(q.fotos.foto[3].pixel, QSize(2560, 1920));
        QCOMPARE(q.beginn.quellen.size(), size_t(3));
        QCOMPARE(q.beginn.quellen[1].fotos, 3);
        QCOMPARE(q.fehler.size(), size_t(2));
        QCOMPARE(q.fehler[0].datei, geheim);
        QVERIFY2(q.fehler[0].grund.startsWith(QStringLiteral("Das PDF-Dokument ist mit einem Kennwort geschützt")), qPrintable(q.fehler[0].grund));
        QCOMPARE(q.fehler[1].grund, QStringLiteral("Das PDF-Dokument enthält keine lesbare Seite."));
        QVERIFY(startmeldung(q, false).contains(QStringLiteral("• %1: %2").arg(geheim, q.fehler[0].grund)));

        QTemporaryDir journale;
        erhalt::sitzungsjournal j(journale.path(), &aufnahmeLesen);
        const std::unique_ptr<spaltenprobe> s = sitzungAus(std::move(q), j);
        s->p.anhaengen({2, 0.5, 0.25, modell::rotDunkel}, griff(stelle->seitenaufnahme(mp3[0])));
        const QString ziel = ordner.filePath(QStringLiteral("aufsatz.html"));
        const basis::ergebnis<seitegespeichert> e = speichern(*s, ziel, QString(), 60s, seite::zeilenende::lf);
        QVERIFY2(e, qPrintable(e.satz()));
        const basis::ergebnis<erhalt::geoeffnetequelle> wieder = erhalt::quelleOeffnen(ziel);
        QVERIFY2(wieder && wieder->schaden.isEmpty(), qPrintable(wieder ? wieder->schaden : wieder.satz()));
        QCOMPARE(wieder->fotos.size(), size_t(5));
        for (int n = 1; n <= 3; ++n) {
            const modell::foto &f = wieder->fotos[std::size_t(n)];
            QCOMPARE(f.medientyp, QStringLiteral("image/png"));
            QCOMPARE(f.pixel, s->f.foto[std::size_t(n)].pixel);
            const basis::ergebnis<QByteArray> b = f.bytes.lesen();
            QVERIFY(b);
            QCOMPARE(QImage::fromData(*b).size(), f.pixel);
        }
        QCOMPARE(wieder->punkte.size(), size_t(1));
        QCOMPARE(wieder->punkte[0].fotonummer, 2);
        QCOMPARE(wieder->punkte[0].mp3, mp3[0]);
        // The document opens again as the journal knew it: three photos from one source.
        const basis::ergebnis<erhalt::geoeffnetequelle> nochmal = erhalt::quelleOeffnen(pdf);
        QVERIFY(nochmal);
        QCOMPARE(nochmal->fotos.size(), size_t(3));
    }

    // A document whose pages do not all open: the others open in order, keeping their page
    // numbers, and the message names the missing ones with their reasons, as for a damaged page.
    void dokumentMitFehlseiten()
    {
#ifdef Q_OS_WIN
        QSKIP("Die Windows-Fassung öffnet keine PDF-Dokumente (ihrer libvips fehlt poppler).");
#endif
        const QString pdf = dokumente::mitFehlseiten(ordner, QStringLiteral("Mappe Jörg.pdf"));
        QVERIFY(!pdf.isEmpty());
        const startquellen q = quellenOeffnen({jpeg, pdf, png}).result();
        QCOMPARE(q.fotos.argumente, (QStringList{jpeg, pdf, pdf, png}));
        QCOMPARE(q.fotos.foto[1].blatt, 1);
        QCOMPARE(q.fotos.foto[1].pixel, QSize(2560, 1280));
        QCOMPARE(q.fotos.foto[2].blatt, 2);
        QCOMPARE(q.fotos.foto[2].pixel, QSize(1280, 2560));
        QCOMPARE(q.beginn.quellen.size(), size_t(3));
        QCOMPARE(q.beginn.quellen[1].fotos, 2);
        QCOMPARE(q.fehler.size(), size_t(1));
        QCOMPARE(q.fehler[0].datei, pdf);
        QCOMPARE(q.fehler[0].grund, QStringLiteral("Seite 1 fehlt: Das Bild ist 13 Pixel breit und 2560 Pixel hoch; Klangmal zeigt Bilder, "
                                                   "die höchstens 100-mal so hoch wie breit sind. Seite 4 fehlt: Sie ist beschädigt und "
                                                   "lässt sich nicht lesen. Die übrigen Seiten sind geöffnet."));
        const QString meldung = startmeldung(q, false);
        QVERIFY2(meldung.startsWith(QStringLiteral("Diese Datei lässt sich nicht oder nicht ganz öffnen:\n")), qPrintable(meldung));
        QVERIFY(meldung.contains(q.fehler[0].grund));
        QVERIFY(meldung.endsWith(QStringLiteral("Alles Übrige wird geöffnet.")));

        // The pages that open are drawn as themselves: red, then blue.
        for (const auto &[k, farbe] : {std::pair{1, QColor(Qt::red)}, std::pair{2, QColor(Qt::blue)}}) {
            const modell::foto &f = q.fotos.foto[std::size_t(k)];
            const basis::ergebnis<bild::bildbibliothek::skaliert> b =
                bild::bildbibliothek::skalieren(f.datei, f.lader, 64, 64 * f.pixel.height() / f.pixel.width(), 0, -1, nullptr, f.blatt);
            QVERIFY2(b, qPrintable(b.satz()));
            QCOMPARE(b->bild.pixelColor(20, 20), farbe);
        }
    }

    // Opened and written again without changes: the same bytes, whatever the number texts and
    // the media types; after a removal and an addition, what a session of those photos and points writes.
    void rundreise_data()
    {
        QTest::addColumn<QString>("was");
        QTest::newRow("wie geschrieben") << QStringLiteral("");
        QTest::newRow("Zahltexte nicht die kürzesten") << QStringLiteral("zahltexte");
        QTest::newRow("ohne den Block für Empfänger") << QStringLiteral("alt");
        QTest::newRow("entfernt und hinzugefügt") << QStringLiteral("aendern");
    }
    void rundreise()
    {
        QFETCH(QString, was);
        QByteArray vorher = lesen(seite);
        const QByteArray neueForm = vorher;
        if (was == u"alt") {
            // As written before the block: it comes back with the block.
            const qsizetype von = vorher.indexOf("<!-- Klangmal: Bedienung");
            QVERIFY(von > 0);
            vorher.remove(von, vorher.lastIndexOf("</body>") - von);
        }
        if (was == u"zahltexte") {
            vorher = tauschen("Math.floor(0.25 * t.width)", "Math.floor(0.250 * t.width)")(vorher);
            vorher = tauschen("Math.floor(0.5 * fh[0]", "Math.floor(5e-1 * fh[0]")(vorher);
        }
        const QString pfad = ordner.filePath(QStringLiteral("rund.html"));
        QVERIFY(schreibenNach(pfad, vorher));
        startquellen q = quellenOeffnen({pfad}).result();
        QVERIFY(q.fehler.empty());
        QTemporaryDir journale;
        erhalt::sitzungsjournal j(journale.path(), &aufnahmeLesen);
        std::unique_ptr<spaltenprobe> s = sitzungAus(std::move(q), j);
        QCOMPARE(s->p.anzahl(), 3);

        std::vector<seite::seitenpunkt> erwartet{{{1, 19.0 / 42, 1.0, modell::gruenDunkel}, mp3[1]}, {{2, 0.0, 1.0 / 3, modell::rotDunkel}, mp3[2]}};
        if (was == u"aendern") {
            s->p.loeschen(0);
            j.entfernt(0);
            s->p.anhaengen({0, 0.625, 0.75, modell::gruenDunkel}, griff(stelle->seitenaufnahme(mp3[0])));
            erwartet.push_back({{0, 0.625, 0.75, modell::gruenDunkel}, mp3[0]});
        }
        const QString ziel = ordner.filePath(QStringLiteral("neu.html"));
        const basis::ergebnis<seitegespeichert> e = speichern(*s, ziel, QString(), 60s, seite::zeilenende::lf);
        QVERIFY2(e, qPrintable(e.satz()));
        const QByteArray nachher = lesen(ziel);
        if (was == u"aendern")
            QVERIFY(nachher == frischeSeite({jpeg, png, grau}, erwartet));
        else if (was == u"alt")
            QVERIFY(nachher == neueForm);
        else
            QVERIFY(nachher == vorher);
    }

    // A recording of a page is held as MP3 only: its sound comes when asked for, and is the tone.
    void klangAufAnfrage()
    {
        startquellen q = quellenOeffnen({seite}).result();
        QTemporaryDir journale;
        erhalt::sitzungsjournal j(journale.path(), &aufnahmeLesen);
        std::atomic<int> gemeldet{0};
        QObject ohr; // the connection ends with this function
        connect(stelle.get(), &ton::aufnahmestelle::gemeldet, &ohr, [&](const std::shared_ptr<ton::aufnahme> &, ton::aufnahme::stufe st) {
            if (st == ton::aufnahme::stufe::normalisiert)
                ++gemeldet;
        }, Qt::DirectConnection);
        std::unique_ptr<spaltenprobe> s = sitzungAus(std::move(q), j);
        const std::shared_ptr<ton::aufnahme> a = arbeiterVon(s->p.aufnahme(1));
        QVERIFY(a->fertig() && a->art() == ton::aufnahme::herkunft::seite);
        QCOMPARE(a->mp3(), mp3[1]);
        QVERIFY(!a->ton());
        QVERIFY(a->klangAnfordern());
        QTRY_COMPARE_WITH_TIMEOUT(gemeldet.load(), 1, 20000);
        QVERIFY(a->ton());
        QVERIFY(std::abs(audiotest::frequenz(a->ton()->samples) - 660) < 20);
        QVERIFY(!a->klangAnfordern()); // it is there
        QVERIFY(!arbeiterVon(s->p.aufnahme(0))->ton());
    }

    // w on a restored point plays it once its sound has arrived; another w meanwhile, or the
    // point removed, and it does not.
    void wiedergabe_data()
    {
        QTest::addColumn<QString>("dazwischen");
        QTest::addColumn<double>("hz"); // what plays; 0: nothing
        QTest::newRow("allein") << QString() << 660.0;
        QTest::newRow("anderer Punkt") << QStringLiteral("w") << 990.0;
        QTest::newRow("entfernt") << QStringLiteral("e") << 0.0;
    }
    void wiedergabe()
    {
        QFETCH(QString, dazwischen);
        QFETCH(double, hz);
        QTemporaryDir journale;
        erhalt::sitzungsjournal j(journale.path(), &aufnahmeLesen);
        std::mutex m;
        std::vector<std::shared_ptr<ton::aufnahme>> angekommen;
        QObject ohr; // the connection ends with this function
        connect(stelle.get(), &ton::aufnahmestelle::gemeldet, &ohr, [&](const std::shared_ptr<ton::aufnahme> &a, ton::aufnahme::stufe st) {
            if (st != ton::aufnahme::stufe::normalisiert)
                return;
            std::lock_guard sperre(m);
            angekommen.push_back(a);
        }, Qt::DirectConnection);
        std::unique_ptr<spaltenprobe> s = sitzungAus(quellenOeffnen({seite}).result(), j);
        std::vector<std::shared_ptr<const ton::klang>> gespielt;
        tonwiedergabe spieler([&](std::shared_ptr<const ton::klang> k) { gespielt.push_back(std::move(k)); });
        s->abspielen = [&](const std::shared_ptr<modell::aufnahmegriff> &g) { spieler.abspielen(g); };
        const auto w = [&](int i) { modell::wiedergabe(*s, s->v, modell::l2ax(s->v, s->p, i), modell::l2ay(s->v, s->p, i)); };
        w(1);
        QVERIFY(gespielt.empty());
        if (dazwischen == u"w")
            w(2);
        if (dazwischen == u"e")
            QVERIFY(modell::entfernen(*s, s->v, modell::l2ax(s->v, s->p, 1), modell::l2ay(s->v, s->p, 1)));
        // As the window hands the reports over to its thread.
        const std::size_t erwartet = dazwischen == u"w" ? 2 : 1;
        QVERIFY(QTest::qWaitFor([&] { std::lock_guard sperre(m); return angekommen.size() == erwartet; }, 20000));
        for (const std::shared_ptr<ton::aufnahme> &a : angekommen)
            spieler.klangDa(*s, a);
        if (hz == 0) {
            QVERIFY(gespielt.empty());
            return;
        }
        QCOMPARE(gespielt.size(), size_t(1));
        QVERIFY(std::abs(audiotest::frequenz(gespielt[0]->samples) - hz) < hz * 0.03);
        // Decoded once: the next w plays at once.
        w(dazwischen == u"w" ? 2 : 1);
        QCOMPARE(gespielt.size(), size_t(2));
    }

    // Files that open not, or not wholly: each is named with what is wrong; the picture beside
    // it opens, and what is whole of a page.
    void unbrauchbar_data()
    {
        QTest::addColumn<umbau>("machen");
        QTest::addColumn<QString>("grund");
        QTest::addColumn<int>("fotos"); // of the file
        QTest::addColumn<int>("punkte");
        const auto ganz = [](const QByteArray &text) { return [text](const QByteArray &) { return text; }; };
        QTest::newRow("Text") << umbau(ganz("Liebe Grüße\n")) << QStringLiteral("Die Datei ist kein lesbares Bild.") << 0 << 0;
        QTest::newRow("leer") << umbau(ganz({})) << QStringLiteral("Die Datei ist leer.") << 0 << 0;
        QTest::newRow("fremdes HTML") << umbau(ganz("<!DOCTYPE html>\n<html><body><img src=\"http://example.org/a.jpg\"></body></html>\n"))
                                      << QStringLiteral("HTML-Seite, aber keine Feedback-Seite von Klangmal") << 0 << 0;
        QTest::newRow("im Kopf abgeschnitten") << umbau([](const QByteArray &s) { return s.left(60); })
                                               << QStringLiteral("bricht schon in ihren ersten Zeilen ab") << 0 << 0;
        QTest::newRow("im zweiten Foto abgeschnitten") << umbau([](const QByteArray &s) { return s.left(s.indexOf("foto[1].src") + 500); })
                                                       << QStringLiteral("Die Seite ist beschädigt. Die Seite bricht vor ihrem Ende ab. Foto 1 ist unbrauchbar: seine Größe fehlt.") << 0 << 0;
        QTest::newRow("vor den Punkten abgeschnitten") << umbau([](const QByteArray &s) { return s.left(s.indexOf("function hintergrund")); })
                                                       << QStringLiteral("Die Seite bricht vor ihrem Ende ab.") << 3 << 0;
        QTest::newRow("Base64 der Aufnahme kaputt") << umbau([](const QByteArray &s) {
            return QByteArray(s).insert(s.indexOf("base64,", s.indexOf("<audio id=\"1\"")) + 40, '!');
        }) << QStringLiteral("Punkt 2 ist unbrauchbar: die Base64-Daten seiner Aufnahme sind beschädigt.") << 3 << 2;
        QTest::newRow("Aufnahme fehlt") << ohneZeile("<audio id=\"0\"") << QStringLiteral("Punkt 1 ist unbrauchbar: seine Aufnahme fehlt.") << 3 << 2;
        QTest::newRow("Foto eines Punkts fehlt") << ohneZeile("foto[2].src") << QStringLiteral("Punkt 3 ist unbrauchbar: sein Foto 3 ist unbrauchbar.") << 2 << 2;
        QTest::newRow("Foto nicht dekodierbar") << tauschen("foto[1].src = \"data:image/png;base64,", "foto[1].src = \"data:image/png;base64,AAAA")
                                                << QStringLiteral("Foto 2 ist unbrauchbar") << 2 << 2;
        QTest::newRow("Lage außerhalb") << tauschen("Math.floor(0.25 * t.width)", "Math.floor(1.25 * t.width)")
                                        << QStringLiteral("seine waagrechte Lage 1.25 liegt außerhalb des Fotos") << 3 << 2;
        QTest::newRow("Lage keine Zahl") << tauschen("Math.floor(0.25 * t.width)", "Math.floor(window.x * t.width)")
                                         << QStringLiteral("Punkt 1 ist unbrauchbar: seine waagrechte Lage") << 3 << 2;
        QTest::newRow("Skript von außen") << tauschen("<script>\n", "<script src=\"http://example.org/x.js\"></script>\n<script>\n")
                                          << QStringLiteral("weicht die Seite von dem ab, was Klangmal schreibt") << 3 << 3;
        QTest::newRow("Ereignis im Medientyp") << tauschen("data:image/jpeg;base64,", "data:image/jpeg\" onload=\"fetch('http://example.org');base64,")
                                               << QStringLiteral("Foto 1 ist unbrauchbar: es hat keinen Bild-Medientyp") << 2 << 2;
    }
    void unbrauchbar()
    {
        QFETCH(umbau, machen);
        QFETCH(QString, grund);
        QFETCH(int, fotos);
        QFETCH(int, punkte);
        const QString kaputt = ordner.filePath(QStringLiteral("kaputt.html"));
        const QByteArray inhalt = machen(lesen(seite));
        QVERIFY(schreibenNach(kaputt, inhalt));
        startquellen q = quellenOeffnen({png, kaputt}).result();
        QCOMPARE(q.fehler.size(), size_t(1));
        QCOMPARE(q.fehler[0].datei, kaputt);
        QVERIFY2(q.fehler[0].grund.contains(grund), qPrintable(q.fehler[0].grund));
        QCOMPARE(int(q.fotos.foto.size()), 1 + fotos);
        QVERIFY(!q.fotos.foto[0].bytes);
        QCOMPARE(q.fotos.foto[0].datei, png);
        QCOMPARE(int(q.beginn.quellpunkte.size()), punkte);
        QCOMPARE(q.beginn.quellen.size(), size_t(fotos > 0 ? 2 : 1));
        const QString text = startmeldung(q, false);
        QVERIFY2(text.contains(QStringLiteral("• %1: ").arg(kaputt) + q.fehler[0].grund), qPrintable(text));
        QVERIFY2(!text.contains(png), qPrintable(text));
        // Only what opened has a number: a message and the window never disagree.
        if (fotos > 0)
            QVERIFY2(q.fehler[0].grund.contains(QStringLiteral("Geöffnet wird, was erhalten ist: %1 Foto").arg(fotos)), qPrintable(text));
    }

    // A file of gigabytes that begins as a page: read past without being held, named, and the
    // message says that nothing remains when nothing does.
    void riesig()
    {
        const QString gross = ordner.filePath(QStringLiteral("riesig.html"));
        const QByteArray text = lesen(seite);
        QVERIFY(schreibenNach(gross, text.left(text.indexOf("<script>")) + "foto[0].src = \"data:image/jpeg;base64,"));
        QFile f(gross);
        QVERIFY(f.resize(qint64(3) << 30)); // sparse: zeros without disk
        startquellen q = quellenOeffnen({gross, ordner.filePath(QStringLiteral("gibt-es-nicht.jpg"))}).result();
        QCOMPARE(q.fehler.size(), size_t(2));
        QVERIFY2(q.fehler[0].grund.startsWith(QStringLiteral("Die Seite ist beschädigt.")), qPrintable(q.fehler[0].grund));
        QCOMPARE(q.fehler[1].grund, QStringLiteral("Die Datei gibt es nicht."));
        QVERIFY(q.fotos.foto.empty());
        const QString meldung = startmeldung(q, true);
        QVERIFY2(meldung.startsWith(QStringLiteral("Diese Dateien lassen sich nicht oder nicht ganz öffnen:")), qPrintable(meldung));
        QVERIFY2(meldung.contains(QStringLiteral("Es bleibt kein Bild übrig.")), qPrintable(meldung));
        QFile::remove(gross);
    }
};

QTEST_GUILESS_MAIN(test_startquellen)
#include "test_startquellen.moc"
