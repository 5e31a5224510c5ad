#include "bild/bildbibliothek.h"

#include "basis/meldung.h"
#include "bild/bildoeffner.h"
#include "bild/dokument.h"
#include "bild/vergroessern.h"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QtEndian>

#include <vips/vips8>

#include <cmath>
#include <mutex>
#include <optional>

namespace bild {

namespace bildbibliothek {

void sicherstellen()
{
    static std::once_flag einmal;
    std::call_once(einmal, [] {
        if (VIPS_INIT("klangmal") != 0)
            basis::fehlerMelden(QStringLiteral("Die Bildbibliothek lässt sich nicht starten: %1").arg(QString::fromUtf8(vips_error_buffer())));
        // No operation is ever repeated with the same arguments: a cache would only hold pixels
        // and open files beyond the display budget.
        vips_cache_set_max(0);
    });
}

namespace {

void abbrechenWenn(VipsImage *bild, VipsProgress *, gpointer schalter)
{
    if (static_cast<const std::atomic<bool> *>(schalter)->load())
        vips_image_set_kill(bild, TRUE);
}

// In the painter's own formats (RGB32, premultiplied ARGB32), arranged by the decoder's threads:
// drawing costs no conversion on the window's thread, and no second copy is made here.
QImage alsQImage(vips::VImage bild, const std::atomic<bool> *abbruch = nullptr)
{
    if (bild.interpretation() != VIPS_INTERPRETATION_sRGB)
        bild = bild.colourspace(VIPS_INTERPRETATION_sRGB);
    if (bild.bands() > 4)
        bild = bild.extract_band(0, vips::VImage::option()->set("n", 4));
    const bool alpha = bild.bands() == 4;
    if (alpha)
        bild = bild.premultiply();
    if (bild.format() != VIPS_FORMAT_UCHAR)
        bild = bild.cast(VIPS_FORMAT_UCHAR);
    // 0xAARRGGBB in memory on a little-endian machine is B, G, R, A.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the band order below assumes a little-endian machine");
    vips::VImage bgr = bild.extract_band(2).bandjoin(bild.extract_band(1)).bandjoin(bild.extract_band(0));
    vips::VImage bgra = alpha ? bgr.bandjoin(bild.extract_band(3)) : bgr.bandjoin_const({255});
    if (abbruch) {
        vips_image_set_progress(bgra.get_image(), TRUE);
        g_signal_connect(bgra.get_image(), "eval", G_CALLBACK(abbrechenWenn), const_cast<std::atomic<bool> *>(abbruch));
    }
    size_t laenge = 0;
    void *speicher = bgra.write_to_memory(&laenge);
    return QImage(static_cast<uchar *>(speicher), bgra.width(), bgra.height(), bgra.width() * 4,
                  alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
                  [](void *p) { g_free(p); }, speicher);
}

QString vipsFehler(const vips::VError &e)
{
    QString text = QString::fromUtf8(e.what()).trimmed();
    vips_error_clear();
    return text;
}

// The cause of a failed decode as a German sentence; the library's own words go to stderr, where
// they help whoever looks into it, and never into the window.
QString grundVon(const QString &bibliothek)
{
    if (!bibliothek.isEmpty())
        basis::fehlerMelden(QStringLiteral("Bildbibliothek: %1").arg(QString(bibliothek).replace(u'\n', u' ').simplified()));
    const auto enthaelt = [&](const char *was) { return bibliothek.contains(QLatin1String(was), Qt::CaseInsensitive); };
    if (enthaelt("out of memory") || enthaelt("memory allocation"))
        return QStringLiteral("Für das Bild reicht der Arbeitsspeicher nicht.");
    if (enthaelt("not in a known format") || enthaelt("not a known file format") || enthaelt("class \""))
        return QStringLiteral("Die Datei ist in keinem Bildformat, das Klangmal liest.");
    return QStringLiteral("Das Bild lässt sich nicht dekodieren; die Datei ist wohl beschädigt.");
}

QString grundVon(const vips::VError &e)
{
    return grundVon(vipsFehler(e));
}

bool istBmp(const QByteArray &anfang)
{
    return anfang.startsWith("BM");
}

// The generic loader also opens videos and documents, reading them whole; it is asked only for
// the still-picture formats that no other loader reads.
bool magickErlaubt(const QByteArray &anfang)
{
    return anfang.startsWith("BM") || anfang.startsWith(QByteArray("\0\0\1\0", 4))
           || anfang.startsWith(QByteArray("\0\0\2\0", 4)) || anfang.startsWith("8BPS");
}

// A TIFF may keep its directory at the end of the file, where the first bytes do not reach: its
// own mark at the start is enough to hand it to the TIFF loader.
bool istTiff(const QByteArray &anfang)
{
    return anfang.startsWith(QByteArray("II*\0", 4)) || anfang.startsWith(QByteArray("MM\0*", 4))
           || anfang.startsWith(QByteArray("II+\0", 4)) || anfang.startsWith(QByteArray("MM\0+", 4));
}

// The loader that recognises the bytes, by its nickname ("jpegload_buffer"), or empty.
QString laderFinden(const QByteArray &anfang)
{
    if (istBmp(anfang))
        return QStringLiteral("bmpload");
    const char *lader = vips_foreign_find_load_buffer(anfang.constData(), size_t(anfang.size()));
    if (istTiff(anfang) && (!lader || !QByteArray(lader).contains("Tiff"))) {
        vips_error_clear();
        return QStringLiteral("tiffload_buffer");
    }
    if (!lader) {
        vips_error_clear();
        return {};
    }
    const GType typ = g_type_from_name(lader);
    const char *spitzname = typ ? vips_nickname_find(typ) : nullptr;
    const QString name = QString::fromLatin1(spitzname ? spitzname : lader);
    if (name.startsWith(QLatin1String("magickload")) && !magickErlaubt(anfang))
        return {};
    return name;
}

// ISO base media files (HEIF, AVIF) name their brands in the leading "ftyp" box.
bool istAvif(const QByteArray &bytes)
{
    if (bytes.size() < 16 || bytes.mid(4, 4) != "ftyp")
        return false;
    const quint32 boxlaenge = qFromBigEndian<quint32>(bytes.constData());
    const qsizetype ende = std::min<qsizetype>(bytes.size(), qsizetype(boxlaenge));
    const QByteArray haupt = bytes.mid(8, 4);
    if (haupt == "avif" || haupt == "avis")
        return true;
    // A generic major brand ("mif1"): AVIF when an AV1 brand is listed and no HEVC one.
    bool av1 = false;
    bool hevc = false;
    for (qsizetype i = 16; i + 4 <= ende; i += 4) {
        const QByteArray marke = bytes.mid(i, 4);
        av1 = av1 || marke == "avif" || marke == "avis";
        hevc = hevc || marke == "heic" || marke == "heix" || marke == "hevc" || marke == "hevx" || marke == "heim"
               || marke == "heis";
    }
    return av1 && !hevc;
}

} // namespace

QString laderErkennen(const QByteArray &anfang)
{
    sicherstellen();
    return laderFinden(anfang.left(anfangsbytes));
}

QString medientyp(const QByteArray &anfang, const QString &lader)
{
    static const std::pair<const char *, const char *> tabelle[] = {
        {"jpegload", "image/jpeg"}, {"pngload", "image/png"},  {"gifload", "image/gif"},
        {"webpload", "image/webp"}, {"tiffload", "image/tiff"}, {"svgload", "image/svg+xml"},
        {"pdfload", "application/pdf"}, {"jp2kload", "image/jp2"}, {"jxlload", "image/jxl"},
    };
    const QString art = lader.section(u'_', 0, 0);
    for (const auto &[name, typ] : tabelle)
        if (art == QLatin1String(name))
            return QString::fromLatin1(typ);
    if (art == QLatin1String("heifload"))
        return istAvif(anfang) ? QStringLiteral("image/avif") : QStringLiteral("image/heif");
    if (art == QLatin1String("bmpload") || (art == QLatin1String("magickload") && istBmp(anfang)))
        return QStringLiteral("image/bmp");
    static const QMimeDatabase mime;
    return mime.mimeTypeForData(anfang).name();
}

namespace {

// The header of a picture whose loader is known: its upright size.
basis::ergebnis<kopf> kopfMit(kopf k, bildoeffner &&bild)
{
    try {
        k.groesse = bild.groesse();
    } catch (const vips::VError &e) {
        grundVon(e);
        return basis::fehlschlagen(QStringLiteral("Die Datei ist kein lesbares Bild."));
    }
    if (k.groesse.isEmpty())
        return basis::fehlschlagen(QStringLiteral("Das Bild hat keine Pixel."));
    return k;
}

} // namespace

basis::ergebnis<kopf> kopfLesen(const QByteArray &bytes)
{
    sicherstellen();
    if (bytes.isEmpty())
        return basis::fehlschlagen(QStringLiteral("Die Datei ist leer."));
    kopf k;
    k.lader = laderFinden(bytes.left(anfangsbytes));
    if (k.lader.isEmpty())
        return basis::fehlschlagen(QStringLiteral("Die Datei ist kein lesbares Bild."));
    k.medientyp = medientyp(bytes.left(anfangsbytes), k.lader);
    QString lader = k.lader;
    return kopfMit(std::move(k), bildoeffner(bytes, std::move(lader)));
}

basis::ergebnis<kopf> kopfLesen(const QString &pfad, const QByteArray &anfang)
{
    sicherstellen();
    kopf k;
    k.lader = laderFinden(anfang);
    if (k.lader.isEmpty())
        return basis::fehlschlagen(QStringLiteral("Die Datei ist kein lesbares Bild."));
    k.medientyp = medientyp(anfang, k.lader);
    QString lader = k.lader;
    return kopfMit(std::move(k), bildoeffner(pfad, std::move(lader)));
}

namespace {

// The picture's upright size, and whether the decoder draws it at any size asked for (vector
// formats) instead of resampling its pixels.
struct eigenmass
{
    QSize groesse;
    bool gezeichnet = false;
};

eigenmass massLesen(const vips::VImage &kopf)
{
    eigenmass m;
    m.groesse = aufrecht(kopf);
    const QByteArray lader = kopf.get_typeof(VIPS_META_LOADER) ? kopf.get_string(VIPS_META_LOADER) : "";
    m.gezeichnet = lader.startsWith("svgload") || lader.startsWith("pdfload");
    return m;
}

// thumbnail: shrink-on-load where the format allows it, then Lanczos3; "force" gives exactly the
// truncated size of the layout instead of vips' own rounding. A truncated file shows what can be
// decoded, as browsers do. libvips enlarges with a bicubic interpolator whatever the kernel: an
// axis that grows is loaded at the picture's own size and enlarged with Lanczos3 here.
template <class Oeffnen, class Laden>
basis::ergebnis<skaliert> skalierenMit(Oeffnen oeffnen, Laden laden, int breite, int hoehe, int von, int bis,
                                const std::atomic<bool> *abbruch)
{
    sicherstellen();
    if (breite <= 0 || hoehe <= 0)
        return basis::fehlschlagen(QStringLiteral("Die Zielgröße ist leer."));
    if (bis < 0 || bis > hoehe)
        bis = hoehe;
    von = std::clamp(von, 0, bis);
    if (von == bis)
        return basis::fehlschlagen(QStringLiteral("Der Ausschnitt ist leer."));
    const auto abgebrochen = [] { return basis::fehlschlagen(QStringLiteral("Das Dekodieren wurde abgebrochen."), basis::fehlschlag::art::abgebrochen); };
    auto machen = [&](bool genau) {
        const eigenmass eigen = massLesen(oeffnen());
        const int b = eigen.gezeichnet ? breite : std::min(breite, eigen.groesse.width());
        const int h = eigen.gezeichnet ? hoehe : std::min(hoehe, eigen.groesse.height());
        vips::VImage bild = laden(b, h, genau);
        if (b == breite && h == hoehe) {
            if (von > 0 || bis < hoehe)
                bild = bild.crop(0, von, breite, bis - von);
            return alsQImage(bild, abbruch);
        }
        const auto [erste, ende] = lanczos3Quellzeilen(h, hoehe, von, bis);
        if (erste > 0 || ende < h)
            bild = bild.crop(0, erste, b, ende - erste);
        return lanczos3Vergroessern(alsQImage(bild, abbruch), erste, h, breite, hoehe, von, bis, abbruch);
    };
    skaliert e;
    try {
        e.bild = machen(true);
    } catch (const vips::VError &) {
        vips_error_clear();
        if (abbruch && abbruch->load())
            return abgebrochen();
        try {
            e.bild = machen(false);
            e.unvollstaendig = true;
        } catch (const vips::VError &f) {
            return basis::fehlschlagen(grundVon(f));
        }
    }
    // Enlarging gives no picture when stopped, or when its memory cannot be had.
    if (e.bild.isNull()) {
        if (abbruch && abbruch->load())
            return abgebrochen();
        return basis::fehlschlagen(QStringLiteral("Für das vergrößerte Bild reicht der Arbeitsspeicher nicht."));
    }
    return e;
}

// The opened picture, reduced or enlarged to exactly breite × hoehe.
basis::ergebnis<skaliert> oeffnerSkalieren(bildoeffner &bild, int breite, int hoehe, int von, int bis, const std::atomic<bool> *abbruch,
                                    bool aufrichten = true)
{
    return skalierenMit(
        [&] {
            vips::VImage kopf = bild.kopf();
            if (aufrichten)
                return kopf;
            kopf = kopf.copy();
            vips_image_remove(kopf.get_image(), VIPS_META_ORIENTATION);
            return kopf;
        },
        [&](int b, int h, bool genau) { return bild.verkleinert(b, h, VIPS_SIZE_FORCE, genau, aufrichten); }, breite, hoehe, von, bis,
        abbruch);
}

// A document's page at exactly `groesse`, rows von to bis − 1: a page that is one JPEG shrinks
// while it loads, as a picture file does; any other is drawn at that size, as sharp as the
// window's device pixels whatever their number.
basis::ergebnis<skaliert> blattSkalieren(const QString &pfad, int blatt, QSize groesse, int von, int bis, const std::atomic<bool> *abbruch)
{
    if (groesse.isEmpty())
        return basis::fehlschlagen(QStringLiteral("Die Zielgröße ist leer."));
    if (bis < 0 || bis > groesse.height())
        bis = groesse.height();
    von = std::clamp(von, 0, bis);
    if (const QByteArray jpeg = dokument::seitenbild(pfad, blatt, groesse); !jpeg.isEmpty()) {
        bildoeffner bild(jpeg, QStringLiteral("jpegload_buffer"));
        basis::ergebnis<skaliert> e = oeffnerSkalieren(bild, groesse.width(), groesse.height(), von, bis, abbruch, false);
        // A JPEG that does not decode is left to the renderer, which names what is wrong.
        if (e || e.art() == basis::fehlschlag::art::abgebrochen)
            return e;
    }
    basis::ergebnis<QImage> seite = dokument::zeichnen(pfad, blatt, groesse, von, bis);
    if (!seite)
        return seite.fehler();
    return skaliert{*std::move(seite), false};
}

} // namespace

bool istDokument(const QByteArray &anfang)
{
    return anfang.startsWith("%PDF-");
}

basis::ergebnis<skaliert> skalieren(const QString &pfad, const QString &lader, int breite, int hoehe, int von, int bis,
                             const std::atomic<bool> *abbruch, int blatt)
{
    if (blatt >= 0)
        return blattSkalieren(pfad, blatt, QSize(breite, hoehe), von, bis, abbruch);
    bildoeffner bild(pfad, lader);
    return oeffnerSkalieren(bild, breite, hoehe, von, bis, abbruch);
}

basis::ergebnis<skaliert> skalieren(const QByteArray &bytes, int breite, int hoehe, int von, int bis, const std::atomic<bool> *abbruch)
{
    sicherstellen();
    bildoeffner bild(bytes, laderFinden(bytes.left(anfangsbytes)));
    return oeffnerSkalieren(bild, breite, hoehe, von, bis, abbruch);
}

double dekodierMegapixel(const QString &lader, QSize pixel, QSize ziel)
{
    const QString art = lader.section(u'_', 0, 0);
    if (art == QLatin1String("svgload") || art == QLatin1String("pdfload"))
        return double(ziel.width()) * ziel.height() / 1e6;
    double teiler = 1;
    if (art == QLatin1String("jpegload"))
        while (teiler < 8 && pixel.width() / (2 * teiler) >= ziel.width() && pixel.height() / (2 * teiler) >= ziel.height())
            teiler *= 2;
    return double(pixel.width()) * pixel.height() / (teiler * teiler) / 1e6;
}

basis::ergebnis<QByteArray> alsPng(const QByteArray &bytes, QSize hoechstens)
{
    sicherstellen();
    VipsBlob *blob = vips_blob_new(nullptr, bytes.constData(), size_t(bytes.size()));
    basis::ergebnis<QByteArray> png = QByteArray();
    try {
        vips::VImage bild = vips::VImage::thumbnail_buffer(blob, hoechstens.width(), vips::VImage::option()
            ->set("height", hoechstens.height())->set("size", VIPS_SIZE_DOWN));
        if (bild.interpretation() != VIPS_INTERPRETATION_sRGB && bild.interpretation() != VIPS_INTERPRETATION_B_W)
            bild = bild.colourspace(VIPS_INTERPRETATION_sRGB);
        void *speicher = nullptr;
        size_t laenge = 0;
        bild.write_to_buffer(".png", &speicher, &laenge, vips::VImage::option()->set("strip", true));
        png = QByteArray(static_cast<const char *>(speicher), qsizetype(laenge));
        g_free(speicher);
    } catch (const vips::VError &f) {
        png = basis::fehlschlagen(grundVon(f));
    }
    vips_area_unref(VIPS_AREA(blob));
    return png;
}

basis::ergebnis<std::vector<basis::ergebnis<QSize>>> blaetterLesen(const QString &pfad)
{
    const basis::ergebnis<std::vector<basis::ergebnis<QSizeF>>> seiten = dokument::seiten(pfad);
    if (!seiten)
        return seiten.fehler();
    std::vector<basis::ergebnis<QSize>> groessen;
    groessen.reserve(seiten->size());
    for (const basis::ergebnis<QSizeF> &s : *seiten) {
        if (!s) {
            groessen.emplace_back(s.fehler());
            continue;
        }
        const double mass = blattPixel / std::max(s->width(), s->height());
        groessen.emplace_back(QSize(std::max(1, int(std::lround(s->width() * mass))), std::max(1, int(std::lround(s->height() * mass)))));
    }
    return groessen;
}

basis::ergebnis<QByteArray> blattAlsPng(const QString &pfad, int blatt, QSize groesse)
{
    const basis::ergebnis<skaliert> bild = blattSkalieren(pfad, blatt, groesse, 0, -1, nullptr);
    if (!bild)
        return bild.fehler();
    QByteArray png;
    QBuffer puffer(&png);
    puffer.open(QIODevice::WriteOnly);
    if (!bild->bild.save(&puffer, "PNG"))
        return basis::fehlschlagen(QStringLiteral("Die Seite ließ sich nicht als PNG schreiben."));
    return png;
}

namespace {

// The Qt picture (a document's page) as sRGB bands of libvips.
vips::VImage ausQImage(const QImage &bild)
{
    const vips::VImage v = rgbaKopie(bild);
    return v.extract_band(0, vips::VImage::option()->set("n", 3)).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

QByteArray kodiert(const vips::VImage &bild, const char *endung, vips::VOption *optionen)
{
    void *speicher = nullptr;
    size_t laenge = 0;
    bild.write_to_buffer(endung, &speicher, &laenge, optionen);
    QByteArray bytes(static_cast<const char *>(speicher), qsizetype(laenge));
    g_free(speicher);
    return bytes;
}

double psnrVon(const vips::VImage &a, const vips::VImage &b)
{
    const vips::VImage d = a.cast(VIPS_FORMAT_FLOAT) - b.cast(VIPS_FORMAT_FLOAT);
    const double mse = (d * d).avg();
    return mse <= 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The resample made, in memory once: each quality tried is compared with the same pixels.
bildschirmfassung kodieren(vips::VImage bild)
{
    if (bild.get_typeof("icc-profile-data"))
        bild = bild.icc_transform("srgb", vips::VImage::option()->set("embedded", true)
                                              ->set("intent", VIPS_INTENT_PERCEPTUAL));
    else if (bild.interpretation() != VIPS_INTERPRETATION_sRGB)
        bild = bild.colourspace(VIPS_INTERPRETATION_sRGB);
    if (bild.bands() == 2 || bild.bands() == 1)
        bild = bild.colourspace(VIPS_INTERPRETATION_sRGB);
    if (bild.format() != VIPS_FORMAT_UCHAR)
        bild = bild.cast(VIPS_FORMAT_UCHAR);
    if (bild.bands() > 4)
        bild = bild.extract_band(0, vips::VImage::option()->set("n", 4));
    bild = bild.copy_memory();
    bildschirmfassung f;
    f.pixel = QSize(bild.width(), bild.height());
    const bool durchsichtig = bild.bands() == 4 && bild.extract_band(3).min() < 255;
    if (durchsichtig) {
        f.bytes = kodiert(bild, ".png", vips::VImage::option()->set("strip", true));
        f.medientyp = QStringLiteral("image/png");
        f.db = 99;
        return f;
    }
    if (bild.bands() == 4)
        bild = bild.extract_band(0, vips::VImage::option()->set("n", 3));
    // Qualities from small to large; the lowest that keeps bildschirmDb, found by halving.
    static constexpr int stufen[] = {70, 75, 80, 84, 87, 90, 92, 94, 96, 98};
    const auto versuchen = [&](int q) {
        bildschirmfassung v = f;
        v.bytes = kodiert(bild, ".jpg", vips::VImage::option()->set("Q", q)->set("strip", true)->set("optimize_coding", true));
        v.medientyp = QStringLiteral("image/jpeg");
        v.qualitaet = q;
        v.db = psnrVon(vips::VImage::new_from_buffer(v.bytes.constData(), size_t(v.bytes.size()), ""), bild);
        return v;
    };
    int unten = 0, oben = int(std::size(stufen)) - 1;
    std::optional<bildschirmfassung> gut;
    while (unten <= oben) {
        const int mitte = (unten + oben) / 2;
        bildschirmfassung v = versuchen(stufen[mitte]);
        if (v.db >= bildschirmDb) {
            gut = std::move(v);
            oben = mitte - 1;
        } else {
            unten = mitte + 1;
        }
    }
    // A picture of fine noise keeps the margin at no quality: the best JPEG while it keeps
    // 40 dB, else lossless.
    if (!gut) {
        bildschirmfassung beste = versuchen(stufen[std::size(stufen) - 1]);
        if (beste.db >= bildschirmDb - 1)
            return beste;
        bildschirmfassung png = f;
        png.bytes = kodiert(bild, ".png", vips::VImage::option()->set("strip", true));
        png.medientyp = QStringLiteral("image/png");
        png.db = 99;
        return png;
    }
    return *gut;
}

template <class Machen>
basis::ergebnis<bildschirmfassung> fassungMit(Machen machen)
{
    sicherstellen();
    try {
        return kodieren(machen());
    } catch (const vips::VError &e) {
        return basis::fehlschlagen(grundVon(e));
    }
}

} // namespace

basis::ergebnis<bildschirmfassung> fuerBildschirme(const QByteArray &bytes)
{
    sicherstellen();
    bildoeffner bild(bytes, laderFinden(bytes.left(anfangsbytes)));
    return fassungMit([&] { return bild.verkleinert(bildschirmPixel, bildschirmPixel, VIPS_SIZE_DOWN); });
}

basis::ergebnis<bildschirmfassung> fuerBildschirme(const QString &pfad, const QString &lader, int blatt, QSize blattgroesse)
{
    if (blatt >= 0) {
        const basis::ergebnis<skaliert> seite = blattSkalieren(pfad, blatt, blattgroesse, 0, -1, nullptr);
        if (!seite)
            return seite.fehler();
        return fassungMit([&] { return ausQImage(seite->bild); });
    }
    bildoeffner bild(pfad, lader);
    return fassungMit([&] { return bild.verkleinert(bildschirmPixel, bildschirmPixel, VIPS_SIZE_DOWN); });
}

namespace {

privates privatesVon(const vips::VImage &bild)
{
    privates p;
    const auto hat = [&](const char *feld) { return bild.get_typeof(feld) != 0; };
    p.ort = hat("exif-ifd3-GPSLatitude") || hat("exif-ifd3-GPSLongitude");
    p.person = hat("exif-ifd0-Artist") || hat("exif-ifd0-XPAuthor") || hat("exif-ifd2-CameraOwnerName");
    if (hat(VIPS_META_XMP_NAME)) {
        size_t laenge = 0;
        const void *xmp = bild.get_blob(VIPS_META_XMP_NAME, &laenge);
        const QByteArray text = QByteArray::fromRawData(static_cast<const char *>(xmp), qsizetype(laenge));
        p.ort = p.ort || text.contains("exif:GPSLatitude");
        p.person = p.person || text.contains("dc:creator") || text.contains("photoshop:AuthorsPosition");
    }
    if (hat(VIPS_META_IPTC_NAME)) {
        size_t laenge = 0;
        const void *iptc = bild.get_blob(VIPS_META_IPTC_NAME, &laenge);
        // The IPTC dataset 2:80, "By-line": the creator's name.
        p.person = p.person || QByteArray::fromRawData(static_cast<const char *>(iptc), qsizetype(laenge)).contains("\x1c\x02\x50");
    }
    return p;
}

} // namespace

namespace {

privates privatesAus(bildoeffner &&bild)
{
    if (!bild.mitMetadaten())
        return {};
    try {
        return privatesVon(bild.kopf());
    } catch (const vips::VError &) {
        vips_error_clear();
        return {};
    }
}

} // namespace

privates privatesLesen(const QByteArray &anfang)
{
    sicherstellen();
    if (istDokument(anfang))
        return {};
    return privatesAus(bildoeffner(anfang, laderFinden(anfang.left(anfangsbytes))));
}

privates privatesLesen(const QString &pfad)
{
    sicherstellen();
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return {};
    const QByteArray anfang = datei.read(anfangsbytes);
    if (istDokument(anfang))
        return {};
    return privatesAus(bildoeffner(pfad, laderFinden(anfang)));
}

} // namespace bildbibliothek

} // namespace bild
