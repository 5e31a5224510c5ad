#include "bild/bildoeffner.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace bild {

namespace {

bool istBmpLader(const QString &lader)
{
    return lader == QLatin1String("bmpload");
}

vips::VImage bmpDekodieren(QIODevice &quelle)
{
    QImageReader leser(&quelle, "bmp");
    QImage bild = leser.read();
    if (bild.isNull())
        throw vips::VError(QStringLiteral("Qt image reader: %1").arg(leser.errorString()).toStdString());
    const bool alpha = bild.hasAlphaChannel();
    vips::VImage v = rgbaKopie(bild);
    if (!alpha)
        v = v.extract_band(0, vips::VImage::option()->set("n", 3));
    return v.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

} // namespace

QByteArray vipsName(const QString &pfad)
{
    // Qt's encodeName would give the ANSI code page on Windows, which garbles every name it
    // cannot spell.
    return pfad.toUtf8();
}

QSize aufrecht(const vips::VImage &bild)
{
    bool quer = false;
    if (bild.get_typeof(VIPS_META_ORIENTATION) != 0) {
        const int o = bild.get_int(VIPS_META_ORIENTATION);
        quer = o >= 5 && o <= 8;
    }
    return quer ? QSize(bild.height(), bild.width()) : QSize(bild.width(), bild.height());
}

// An image made on the QImage's memory would outlive it (copy_memory keeps an image in memory as
// it is): the pixels are copied.
vips::VImage rgbaKopie(const QImage &bild)
{
    const QImage rgba = bild.convertToFormat(QImage::Format_RGBA8888); // rows of exactly width × 4 bytes
    // Copied by libvips into memory it frees itself (no allocator shared across the DLL on Windows).
    VipsImage *kopie = vips_image_new_from_memory_copy(rgba.constBits(), size_t(rgba.sizeInBytes()), rgba.width(), rgba.height(), 4,
                                                       VIPS_FORMAT_UCHAR);
    if (!kopie)
        throw vips::VError();
    return vips::VImage(kopie);
}

bildoeffner::bildoeffner(const QString &p, QString l) : pfad(&p), lader(std::move(l))
{
}

bildoeffner::bildoeffner(const QByteArray &b, QString l) : bytes(&b), lader(std::move(l))
{
}

bildoeffner::~bildoeffner()
{
    if (blob)
        vips_area_unref(VIPS_AREA(blob));
}

vips::VImage bildoeffner::bmp()
{
    if (!dekodiert) {
        if (pfad) {
            QFile datei(*pfad);
            if (!datei.open(QIODevice::ReadOnly))
                throw vips::VError(QStringLiteral("%1: %2").arg(*pfad, datei.errorString()).toStdString());
            dekodiert = bmpDekodieren(datei);
        } else {
            QBuffer puffer;
            puffer.setData(*bytes);
            puffer.open(QIODevice::ReadOnly);
            dekodiert = bmpDekodieren(puffer);
        }
    }
    return *dekodiert;
}

vips::VImage bildoeffner::kopf()
{
    if (istBmpLader(lader))
        return bmp();
    if (bytes)
        return vips::VImage::new_from_buffer(bytes->constData(), size_t(bytes->size()), "");
    // A source, not a file name: vips would read options out of a name that ends in brackets.
    const QByteArray name = vipsName(*pfad);
    if (lader.isEmpty())
        return vips::VImage::new_from_source(vips::VSource::new_from_file(name.constData()), "");
    // The loader the first bytes named, called directly: asking every loader again would cost a
    // millisecond per file, and a start with hundreds of photos waits for it.
    const QByteArray art = lader.section(u'_', 0, 0).toLatin1();
    const QByteArray ausQuelle = art + "_source";
    vips::VImage bild;
    if (vips_type_find("VipsOperation", ausQuelle.constData()))
        vips::VImage::call(ausQuelle.constData(),
                           vips::VImage::option()->set("source", vips::VSource::new_from_file(name.constData()))->set("out", &bild));
    else
        vips::VImage::call(art.constData(), vips::VImage::option()->set("filename", name.constData())->set("out", &bild));
    return bild;
}

QSize bildoeffner::groesse()
{
    if (!istBmpLader(lader))
        return aufrecht(kopf());
    // Qt's reader reads a BMP's size from its header, without decoding it.
    QSize g;
    if (dekodiert) {
        g = aufrecht(*dekodiert);
    } else if (pfad) {
        QFile datei(*pfad);
        if (datei.open(QIODevice::ReadOnly))
            g = QImageReader(&datei, "bmp").size();
    } else {
        QBuffer puffer;
        puffer.setData(*bytes);
        puffer.open(QIODevice::ReadOnly);
        g = QImageReader(&puffer, "bmp").size();
    }
    if (g.isEmpty())
        throw vips::VError("Qt image reader: the BMP header gives no size");
    return g;
}

vips::VImage bildoeffner::verkleinert(int breite, int hoehe, VipsSize wie, bool genau, bool aufrichten)
{
    if (istBmpLader(lader))
        return bmp().thumbnail_image(breite, vips::VImage::option()->set("height", hoehe)->set("size", wie));
    vips::VOption *optionen = vips::VImage::option()->set("height", hoehe)->set("size", wie)->set("no_rotate", !aufrichten)
                                  ->set("option_string", genau ? "fail_on=truncated" : "");
    if (pfad)
        return vips::VImage::thumbnail_source(vips::VSource::new_from_file(vipsName(*pfad).constData()), breite, optionen);
    // The blob refers to the bytes without copying them.
    if (!blob)
        blob = vips_blob_new(nullptr, bytes->constData(), size_t(bytes->size()));
    return vips::VImage::thumbnail_buffer(blob, breite, optionen);
}

bool bildoeffner::mitMetadaten() const
{
    return !istBmpLader(lader);
}

} // namespace bild
