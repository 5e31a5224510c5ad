/*
 * Turns paths into photo records without loading pixels. The list loader opens all arguments in
 * parallel; each goes through a guarded function that first has the file judged by its kind and
 * first bytes, then splits a document into one record per page. Failures travel as results with a
 * German sentence, so one bad file does not stop the others. Photos already held in storage take a
 * separate way that opens no file.
 */
#include "bild/fotoladen.h"

#include "basis/dateiart.h"
#include "basis/dateifehler.h"
#include "basis/meldung.h"
#include "bild/bildbibliothek.h"
#include "bild/fotodatei.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <exception>

namespace bild {

namespace {

basis::ergebnis<modell::foto> oeffnen(const QString &datei)
{
    // The kind is settled before opening, since opening a pipe can block until someone writes to
    // it.
    switch (basis::dateiartVon(datei)) {
    case basis::dateiart::fehlt:
        return basis::fehlschlagen(QStringLiteral("Die Datei gibt es nicht."));
    case basis::dateiart::ordner:
        return basis::fehlschlagen(QStringLiteral("Das ist ein Ordner, kein Bild."));
    case basis::dateiart::besondere:
        return basis::fehlschlagen(QStringLiteral("Das ist keine gewöhnliche Datei."));
    case basis::dateiart::gewoehnlich:
        break;
    }
    QFile file(datei);
    if (!file.open(QIODevice::ReadOnly))
        return basis::fehlschlagen(QStringLiteral("Die Datei lässt sich nicht lesen: %1.").arg(basis::dateifehlerText(file)));
    modell::foto f;
    f.datei = datei;
    // Taken before the first read, so that a later write shows as a difference from this state.
    f.stand = fotodatei::standLesen(file);
    const QByteArray anfang = file.read(bildbibliothek::anfangsbytes);
    // A failed read also returns no bytes: tested after the emptiness check, it would be reported
    // as an empty file.
    if (file.error() != QFileDevice::NoError)
        return basis::fehlschlagen(QStringLiteral("Die Datei lässt sich nicht lesen: %1.").arg(basis::dateifehlerText(file)));
    if (anfang.isEmpty())
        return basis::fehlschlagen(QStringLiteral("Die Datei ist leer."));
    // A document leaves here without a pixel size, which differs by page and is filled in for each
    // one later. The loader name set here is what routes it there.
    if (bildbibliothek::istDokument(anfang)) {
        f.lader = QStringLiteral("pdfload");
        f.medientyp = QStringLiteral("application/pdf");
        return f;
    }
    // The decoder's reason stays out: to the user the file is simply no picture.
    const basis::ergebnis<bildbibliothek::kopf> kopf = bildbibliothek::kopfLesen(datei, anfang);
    if (!kopf)
        return basis::fehlschlagen(QStringLiteral("Die Datei ist kein lesbares Bild."));
    if (const basis::ergebnis<void> groesse = modell::foto::groessePruefen(kopf->groesse); !groesse)
        return groesse.fehler();
    f.pixel = kopf->groesse;
    f.lader = kopf->lader;
    f.medientyp = kopf->medientyp;
    return f;
}

} // namespace

namespace {

// Reads only the pages' sizes: a page is drawn when it is shown or saved, like a picture's pixels.
// A page that does not open is named; the others open, keeping their own page numbers.
basis::ergebnis<dateifotos> dokumentOeffnen(const modell::foto &f)
{
    // Two levels of failure: the outer result is for the whole document, the inner ones for single
    // pages.
    const basis::ergebnis<std::vector<basis::ergebnis<QSize>>> blaetter = bildbibliothek::blaetterLesen(f.datei);
    if (!blaetter)
        return blaetter.fehler();
    dateifotos d;
    d.fotos.reserve(blaetter->size());
    for (std::size_t n = 0; n < blaetter->size(); ++n) {
        const basis::ergebnis<QSize> &blatt = (*blaetter)[n];
        // An unreadable page and one whose size is refused end in the same result, so both are
        // skipped and named alike.
        const basis::ergebnis<void> groesse = blatt ? modell::foto::groessePruefen(*blatt) : basis::ergebnis<void>(blatt.fehler());
        if (!groesse) {
            // Sentences count pages from 1, records from 0: if the second of three pages fails,
            // the text names page 2 and the records carry 0 and 2.
            d.fehlend += QStringLiteral("Seite %1 fehlt: %2 ").arg(n + 1).arg(groesse.satz());
            continue;
        }
        modell::foto seite = f;
        seite.blatt = int(n);
        seite.pixel = *blatt;
        d.fotos.push_back(std::move(seite));
    }
    // Keeps the rule that a success holds at least one photo, on which taking the first one
    // relies.
    if (d.fotos.empty())
        return basis::fehlschlagen(QStringLiteral("Das PDF-Dokument enthält keine lesbare Seite."));
    if (!d.fehlend.isEmpty())
        d.fehlend += QStringLiteral("Die übrigen Seiten sind geöffnet.");
    return d;
}

basis::ergebnis<dateifotos> alleOeffnen(const QString &datei)
{
    basis::ergebnis<modell::foto> f = oeffnen(datei);
    if (!f)
        return f.fehler();
    if (f->lader == QLatin1String("pdfload"))
        return dokumentOeffnen(*f);
    return dateifotos{{*std::move(f)}};
}

} // namespace

basis::ergebnis<dateifotos> fotosLaden(const QString &datei)
{
    // Runs on the pool's threads: nothing may leave it as an exception.
    try {
        return alleOeffnen(datei);
    } catch (const std::exception &x) {
        basis::fehlerMelden(QStringLiteral("%1: %2").arg(datei, QString::fromLocal8Bit(x.what())));
        return basis::fehlschlagen(QStringLiteral("Die Datei lässt sich nicht öffnen."));
    } catch (...) {
        return basis::fehlschlagen(QStringLiteral("Die Datei lässt sich nicht öffnen."));
    }
}

// Opens all pages of a document and keeps the first that opened, which is the second page if the
// first failed. The sentence about missing pages is dropped.
basis::ergebnis<modell::foto> fotoLaden(const QString &datei)
{
    basis::ergebnis<dateifotos> fotos = fotosLaden(datei);
    if (!fotos)
        return fotos.fehler();
    return std::move(fotos->fotos.front());
}

// The record carries no file state, because no file is opened here.
modell::foto fotoAusSpeicher(const QString &datei, const modell::fotobytes &bytes, const QString &medientyp, QSize pixel)
{
    modell::foto f;
    f.datei = datei;
    f.bytes = bytes;
    // Storage that cannot be read now gives no loader; decoding the photo says why.
    const basis::ergebnis<QByteArray> anfang = bytes.anfang(bildbibliothek::anfangsbytes);
    f.lader = bildbibliothek::laderErkennen(anfang ? *anfang : QByteArray());
    f.medientyp = medientyp;
    f.pixel = pixel;
    return f;
}

modell::fotoliste fotolisteLaden(const QStringList &argumente, std::vector<modell::fotoliste::unbrauchbar> *fehler)
{
    modell::fotoliste f;
    // Opening waits mostly for the disk: with a cold cache, many reads in flight at once are
    // served far sooner than one per core.
    QThreadPool oeffner;
    // At least 8 threads: one core gives 8, four cores give 16.
    oeffner.setMaxThreadCount(std::max(8, 4 * QThread::idealThreadCount()));
    // Waits for all files and keeps the order of the arguments, so result i belongs to argument i
    // whichever finished first.
    const QList<basis::ergebnis<dateifotos>> geladen = QtConcurrent::blockingMapped(&oeffner, argumente, &fotosLaden);
    for (qsizetype i = 0; i < geladen.size(); ++i) {
        const basis::ergebnis<dateifotos> &e = geladen[i];
        if (e) {
            for (const modell::foto &bild : e->fotos) {
                // The path is repeated for each page, which keeps both lists equally long: a
                // document of three pages adds three entries to each.
                f.argumente.push_back(bild.datei);
                f.foto.push_back(bild);
            }
            // A document opened in part is reported too, although its other pages are in the list.
            if (fehler && !e->fehlend.isEmpty())
                fehler->push_back({argumente[i], e->fehlend});
        } else if (fehler) {
            fehler->push_back({argumente[i], e.satz()});
        }
    }
    return f;
}

} // namespace bild
