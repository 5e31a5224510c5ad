#include "bild/dokument.h"

#include "basis/meldung.h"

#include <QFile>
#include <QFileInfo>

#include <cairo.h>
#include <poppler.h>

#include <memory>
#include <mutex>
#include <semaphore>

namespace bild {

namespace dokument {

namespace {

template <class T>
struct gobjekt
{
    void operator()(T *p) const { g_object_unref(p); }
};
using dokumentzeiger = std::unique_ptr<PopplerDocument, gobjekt<PopplerDocument>>;
using seitenzeiger = std::unique_ptr<PopplerPage, gobjekt<PopplerPage>>;

// The cause in German; poppler's own words go to stderr.
basis::fehlschlag grund(const QString &pfad, const GError *fehler)
{
    basis::fehlerMelden(QStringLiteral("%1: poppler: %2").arg(pfad, fehler ? QString::fromUtf8(fehler->message) : QStringLiteral("?")));
    if (fehler && fehler->domain == POPPLER_ERROR && fehler->code == POPPLER_ERROR_ENCRYPTED)
        return basis::fehlschlagen(QStringLiteral("Das PDF-Dokument ist mit einem Kennwort geschützt; Klangmal öffnet nur Dokumente ohne "
                                           "Kennwort. Speichern Sie es ohne Kennwort (etwa mit „Drucken“ als PDF) und öffnen Sie es erneut."));
    return basis::fehlschlagen(QStringLiteral("Das PDF-Dokument ist beschädigt und lässt sich nicht lesen."));
}

basis::ergebnis<dokumentzeiger> oeffnen(const QString &pfad)
{
    // poppler sets up its global state on the first document it opens, unguarded.
    static std::mutex erstesMal;
    GError *fehler = nullptr;
    // poppler takes a file URI, made from the absolute name in the system's encoding.
    gchar *uri = g_filename_to_uri(QFile::encodeName(QFileInfo(pfad).absoluteFilePath()).constData(), nullptr, &fehler);
    if (!uri) {
        const basis::fehlschlag f = grund(pfad, fehler);
        g_clear_error(&fehler);
        return f;
    }
    PopplerDocument *d = nullptr;
    {
        std::lock_guard<std::mutex> sperre(erstesMal);
        d = poppler_document_new_from_file(uri, nullptr, &fehler);
    }
    g_free(uri);
    if (!d) {
        const basis::fehlschlag f = grund(pfad, fehler);
        g_clear_error(&fehler);
        return f;
    }
    return dokumentzeiger(d);
}

} // namespace

basis::ergebnis<std::vector<basis::ergebnis<QSizeF>>> seiten(const QString &pfad)
{
    const basis::ergebnis<dokumentzeiger> d = oeffnen(pfad);
    if (!d)
        return d.fehler();
    const int anzahl = poppler_document_get_n_pages(d->get());
    std::vector<basis::ergebnis<QSizeF>> groessen;
    for (int n = 0; n < anzahl; ++n) {
        const seitenzeiger seite(poppler_document_get_page(d->get(), n));
        double breite = 0, hoehe = 0;
        if (seite)
            poppler_page_get_size(seite.get(), &breite, &hoehe);
        // An entry of the page tree that is no page: poppler leaves it out, and the last pages it
        // counted are missing.
        if (!seite || breite < 1 || hoehe < 1)
            groessen.emplace_back(basis::fehlschlagen(QStringLiteral("Sie ist beschädigt und lässt sich nicht lesen.")));
        else
            groessen.emplace_back(QSizeF(breite, hoehe));
    }
    if (groessen.empty())
        return basis::fehlschlagen(QStringLiteral("Das PDF-Dokument enthält keine lesbare Seite."));
    return groessen;
}

basis::ergebnis<QImage> zeichnen(const QString &pfad, int blatt, QSize groesse, int von, int bis)
{
    if (groesse.isEmpty() || von < 0 || bis > groesse.height() || von >= bis)
        return basis::fehlschlagen(QStringLiteral("Der Ausschnitt ist leer."));
    const basis::ergebnis<dokumentzeiger> d = oeffnen(pfad);
    if (!d)
        return d.fehler();
    const seitenzeiger seite(poppler_document_get_page(d->get(), blatt));
    if (!seite)
        return basis::fehlschlagen(QStringLiteral("Seite %1 gibt es in dem PDF-Dokument nicht mehr.").arg(blatt + 1));
    double breite = 0, hoehe = 0;
    poppler_page_get_size(seite.get(), &breite, &hoehe);
    // poppler decodes a page's pictures whole, whatever the size drawn: a scanned page of 24 MP
    // holds about 100 MB while it is drawn. A few pages at a time keep a column of hundreds of
    // them within the memory of a column of photos; the pages in view come first anyway.
    static std::counting_semaphore<> zugleich(3);
    zugleich.acquire();
    struct freigabe
    {
        ~freigabe() { zugleich.release(); }
    } spaeter;
    // cairo's ARGB32 is Qt's premultiplied ARGB32 in memory; on white, every pixel is opaque.
    QImage bild(groesse.width(), bis - von, QImage::Format_ARGB32_Premultiplied);
    if (bild.isNull())
        return basis::fehlschlagen(QStringLiteral("Für die Seite reicht der Arbeitsspeicher nicht."));
    bild.fill(Qt::white);
    cairo_surface_t *flaeche = cairo_image_surface_create_for_data(bild.bits(), CAIRO_FORMAT_ARGB32, bild.width(), bild.height(),
                                                                   int(bild.bytesPerLine()));
    cairo_t *cr = cairo_create(flaeche);
    cairo_translate(cr, 0, -von);
    cairo_scale(cr, groesse.width() / breite, groesse.height() / hoehe);
    poppler_page_render(seite.get(), cr);
    cairo_destroy(cr);
    cairo_surface_destroy(flaeche);
    return bild.convertToFormat(QImage::Format_RGB32);
}

} // namespace dokument

} // namespace bild
