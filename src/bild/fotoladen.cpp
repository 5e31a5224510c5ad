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

namespace {

ergebnis<foto> oeffnen(const QString &datei)
{
    switch (dateiartVon(datei)) {
    case dateiart::fehlt:
        return fehlschlagen(QStringLiteral("Die Datei gibt es nicht."));
    case dateiart::ordner:
        return fehlschlagen(QStringLiteral("Das ist ein Ordner, kein Bild."));
    case dateiart::besondere:
        return fehlschlagen(QStringLiteral("Das ist keine gewöhnliche Datei."));
    case dateiart::gewoehnlich:
        break;
    }
    QFile file(datei);
    if (!file.open(QIODevice::ReadOnly))
        return fehlschlagen(QStringLiteral("Die Datei lässt sich nicht lesen: %1.").arg(dateifehlerText(file)));
    foto f;
    f.datei = datei;
    f.stand = fotodatei::standLesen(file);
    const QByteArray anfang = file.read(bildbibliothek::anfangsbytes);
    if (file.error() != QFileDevice::NoError)
        return fehlschlagen(QStringLiteral("Die Datei lässt sich nicht lesen: %1.").arg(dateifehlerText(file)));
    if (anfang.isEmpty())
        return fehlschlagen(QStringLiteral("Die Datei ist leer."));
    if (bildbibliothek::istDokument(anfang)) {
        f.lader = QStringLiteral("pdfload");
        f.medientyp = QStringLiteral("application/pdf");
        return f;
    }
    // The decoder's reason stays out: to the user the file is simply no picture.
    const ergebnis<bildbibliothek::kopf> kopf = bildbibliothek::kopfLesen(datei, anfang);
    if (!kopf)
        return fehlschlagen(QStringLiteral("Die Datei ist kein lesbares Bild."));
    if (const ergebnis<void> groesse = foto::groessePruefen(kopf->groesse); !groesse)
        return groesse.fehler();
    f.pixel = kopf->groesse;
    f.lader = kopf->lader;
    f.medientyp = kopf->medientyp;
    f.ortsangabe = kopf->privat.ort;
    f.personenname = kopf->privat.person;
    return f;
}

} // namespace

namespace {

// Reads only the pages' sizes: a page is drawn when it is shown or saved, like a picture's pixels.
ergebnis<std::vector<foto>> dokumentOeffnen(const foto &f)
{
    const ergebnis<std::vector<QSize>> blaetter = bildbibliothek::blaetterLesen(f.datei);
    if (!blaetter)
        return blaetter.fehler();
    std::vector<foto> fotos;
    fotos.reserve(blaetter->size());
    for (std::size_t n = 0; n < blaetter->size(); ++n) {
        if (const ergebnis<void> groesse = foto::groessePruefen((*blaetter)[n]); !groesse)
            return fehlschlagen(QStringLiteral("Seite %1: %2").arg(n + 1).arg(groesse.satz()));
        foto seite = f;
        seite.blatt = int(n);
        seite.pixel = (*blaetter)[n];
        fotos.push_back(std::move(seite));
    }
    return fotos;
}

ergebnis<std::vector<foto>> alleOeffnen(const QString &datei)
{
    ergebnis<foto> f = oeffnen(datei);
    if (!f)
        return f.fehler();
    if (f->lader == QLatin1String("pdfload"))
        return dokumentOeffnen(*f);
    return std::vector<foto>{*std::move(f)};
}

} // namespace

ergebnis<std::vector<foto>> fotosLaden(const QString &datei)
{
    // Runs on the pool's threads: nothing may leave it as an exception.
    try {
        return alleOeffnen(datei);
    } catch (const std::exception &x) {
        fehlerMelden(QStringLiteral("%1: %2").arg(datei, QString::fromLocal8Bit(x.what())));
        return fehlschlagen(QStringLiteral("Die Datei lässt sich nicht öffnen."));
    } catch (...) {
        return fehlschlagen(QStringLiteral("Die Datei lässt sich nicht öffnen."));
    }
}

ergebnis<foto> fotoLaden(const QString &datei)
{
    ergebnis<std::vector<foto>> fotos = fotosLaden(datei);
    if (!fotos)
        return fotos.fehler();
    return std::move(fotos->front());
}

foto fotoAusSpeicher(const QString &datei, const fotobytes &bytes, const QString &medientyp, QSize pixel)
{
    foto f;
    f.datei = datei;
    f.bytes = bytes;
    // Storage that cannot be read now gives no loader; decoding the photo says why.
    const ergebnis<QByteArray> anfang = bytes.anfang(bildbibliothek::metadatenbytes);
    f.lader = bildbibliothek::laderErkennen(anfang ? anfang->left(bildbibliothek::anfangsbytes) : QByteArray());
    if (anfang) {
        const bildbibliothek::privates p = bildbibliothek::privatesLesen(*anfang);
        f.ortsangabe = p.ort;
        f.personenname = p.person;
    }
    f.medientyp = medientyp;
    f.pixel = pixel;
    return f;
}

fotoliste fotolisteLaden(const QStringList &argumente, std::vector<fotoliste::unbrauchbar> *fehler)
{
    fotoliste f;
    // Opening waits mostly for the disk: with a cold cache, many reads in flight at once are
    // served far sooner than one per core.
    QThreadPool oeffner;
    oeffner.setMaxThreadCount(std::max(8, 4 * QThread::idealThreadCount()));
    const QList<ergebnis<std::vector<foto>>> geladen = QtConcurrent::blockingMapped(&oeffner, argumente, &fotosLaden);
    for (qsizetype i = 0; i < geladen.size(); ++i) {
        const ergebnis<std::vector<foto>> &e = geladen[i];
        if (e) {
            for (const foto &bild : *e) {
                f.argumente.push_back(bild.datei);
                f.foto.push_back(bild);
            }
        } else if (fehler) {
            fehler->push_back({argumente[i], e.satz()});
        }
    }
    return f;
}
