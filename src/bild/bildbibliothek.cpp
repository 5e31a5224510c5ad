#include "bild/bildbibliothek.h"

#include "basis/meldung.h"

#include <vips/vips8>

#include <mutex>

namespace bildbibliothek {

void sicherstellen()
{
    static std::once_flag einmal;
    std::call_once(einmal, [] {
        if (VIPS_INIT("klangmal") != 0)
            fehlerMelden(QStringLiteral("Die Bildbibliothek lässt sich nicht starten: %1").arg(QString::fromUtf8(vips_error_buffer())));
    });
}

namespace {

bool liegtQuer(const vips::VImage &bild)
{
    // Orientations 5 to 8 turn the stored picture by 90 degrees.
    if (bild.get_typeof(VIPS_META_ORIENTATION) == 0)
        return false;
    const int o = bild.get_int(VIPS_META_ORIENTATION);
    return o >= 5 && o <= 8;
}

QImage alsQImage(vips::VImage bild)
{
    if (bild.interpretation() != VIPS_INTERPRETATION_sRGB)
        bild = bild.colourspace(VIPS_INTERPRETATION_sRGB);
    if (bild.format() != VIPS_FORMAT_UCHAR)
        bild = bild.cast(VIPS_FORMAT_UCHAR);
    if (bild.bands() > 4)
        bild = bild.extract_band(0, vips::VImage::option()->set("n", 4));
    const bool alpha = bild.bands() == 4;
    size_t laenge = 0;
    void *speicher = bild.write_to_memory(&laenge);
    const QImage roh(static_cast<const uchar *>(speicher), bild.width(), bild.height(),
                     bild.width() * bild.bands(), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888,
                     [](void *p) { g_free(p); }, speicher);
    // The painter's own formats: drawing them costs no conversion on the window's thread.
    return roh.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

QString vipsFehler(const vips::VError &e)
{
    QString text = QString::fromUtf8(e.what()).trimmed();
    vips_error_clear();
    return text;
}

} // namespace

kopf kopfLesen(const QByteArray &bytes)
{
    sicherstellen();
    kopf k;
    if (bytes.isEmpty()) {
        k.fehler = QStringLiteral("die Datei ist leer");
        return k;
    }
    const char *lader = vips_foreign_find_load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!lader) {
        vips_error_clear();
        k.fehler = QStringLiteral("die Datei ist kein lesbares Bild");
        return k;
    }
    // The nickname ("jpegload_buffer") rather than the type name: it is the decoder's own word for the format.
    const GType typ = g_type_from_name(lader);
    const char *spitzname = typ ? vips_nickname_find(typ) : nullptr;
    k.lader = QString::fromLatin1(spitzname ? spitzname : lader);
    try {
        vips::VImage bild = vips::VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "",
            vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        k.groesse = liegtQuer(bild) ? QSize(bild.height(), bild.width()) : QSize(bild.width(), bild.height());
        if (k.groesse.isEmpty()) {
            k.groesse = QSize();
            k.fehler = QStringLiteral("das Bild hat keine Pixel");
        }
    } catch (const vips::VError &e) {
        k.fehler = QStringLiteral("die Datei ist kein lesbares Bild (%1)").arg(vipsFehler(e));
    }
    return k;
}

ergebnis skalieren(const QByteArray &bytes, int breite, int hoehe)
{
    sicherstellen();
    ergebnis e;
    if (breite <= 0 || hoehe <= 0) {
        e.fehler = QStringLiteral("leere Zielgröße");
        return e;
    }
    // The blob refers to the bytes without copying them; the QByteArray outlives the call.
    VipsBlob *blob = vips_blob_new(nullptr, bytes.constData(), size_t(bytes.size()));
    auto laden = [&](const char *laderOptionen) {
        // thumbnail: shrink-on-load where the format allows it, then Lanczos3; "force" gives
        // exactly the truncated size of the layout instead of vips' own rounding.
        return vips::VImage::thumbnail_buffer(blob, breite, vips::VImage::option()
            ->set("height", hoehe)->set("size", VIPS_SIZE_FORCE)->set("option_string", laderOptionen));
    };
    try {
        e.bild = alsQImage(laden("fail_on=truncated"));
    } catch (const vips::VError &) {
        vips_error_clear();
        // A truncated file: show what can be decoded, as browsers do.
        try {
            e.bild = alsQImage(laden(""));
            e.unvollstaendig = true;
        } catch (const vips::VError &f) {
            e.fehler = vipsFehler(f);
        }
    }
    vips_area_unref(VIPS_AREA(blob));
    return e;
}

QByteArray alsPng(const QByteArray &bytes, QString *fehler)
{
    sicherstellen();
    try {
        vips::VImage bild = vips::VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "");
        bild = bild.autorot();
        if (bild.interpretation() != VIPS_INTERPRETATION_sRGB && bild.interpretation() != VIPS_INTERPRETATION_B_W)
            bild = bild.colourspace(VIPS_INTERPRETATION_sRGB);
        void *speicher = nullptr;
        size_t laenge = 0;
        bild.write_to_buffer(".png", &speicher, &laenge, vips::VImage::option()->set("strip", true));
        QByteArray png(static_cast<const char *>(speicher), qsizetype(laenge));
        g_free(speicher);
        return png;
    } catch (const vips::VError &f) {
        if (fehler)
            *fehler = vipsFehler(f);
        return {};
    }
}

} // namespace bildbibliothek
