/*
 * Turns paths, or bytes already in a storage, into photo records. For a list, each path is opened
 * on a pool thread, where exceptions become ordinary failures, and the results are then sorted
 * into photos and errors on the calling thread. Opening goes through kind of file, first bytes,
 * header and permitted size, and the first check that fails supplies the sentence.
 */
#include "bild/fotoladen.h"

#include "basis/dateiart.h"
#include "bild/bildbibliothek.h"
#include "bild/fotodatei.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <exception>

namespace {

ergebnis<foto> oeffnen(const QString &datei)
{
    // Asked before opening, because opening a named pipe can block until something writes to it.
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
        return fehlschlagen(QStringLiteral("Die Datei lässt sich nicht lesen (%1).").arg(file.errorString()));
    foto f;
    f.datei = datei;
    // Taken from the open handle before any byte is read, so a later write shows up as a
    // difference from this state.
    f.stand = fotodatei::standLesen(file);
    const QByteArray anfang = file.read(bildbibliothek::anfangsbytes);
    // An empty result can mean a failed read or an empty file; asking for the error first keeps
    // the two apart.
    if (file.error() != QFileDevice::NoError)
        return fehlschlagen(QStringLiteral("Die Datei lässt sich nicht lesen (%1).").arg(file.errorString()));
    if (anfang.isEmpty())
        return fehlschlagen(QStringLiteral("Die Datei ist leer."));
    const bildbibliothek::kopf kopf = bildbibliothek::kopfLesen(datei, anfang);
    if (!kopf.groesse.isValid())
        return fehlschlagen(QStringLiteral("Die Datei ist kein lesbares Bild."));
    if (const ergebnis<void> groesse = foto::groessePruefen(kopf.groesse); !groesse)
        return groesse.fehler();
    f.pixel = kopf.groesse;
    f.lader = kopf.lader;
    f.medientyp = kopf.medientyp;
    return f;
}

} // namespace

ergebnis<foto> fotoLaden(const QString &datei)
{
    // Runs on the pool's threads: nothing may leave it as an exception.
    try {
        return oeffnen(datei);
    } catch (const std::exception &x) {
        return fehlschlagen(QStringLiteral("Die Datei lässt sich nicht öffnen (%1).").arg(QString::fromLocal8Bit(x.what())));
    } catch (...) {
        return fehlschlagen(QStringLiteral("Die Datei lässt sich nicht öffnen."));
    }
}

// No file is opened here, so the state keeps the value a new record has.
foto fotoAusSpeicher(const QString &datei, const fotobytes &bytes, const QString &medientyp, QSize pixel)
{
    foto f;
    f.datei = datei;
    f.bytes = bytes;
    // Storage that cannot be read now gives no loader; decoding the photo says why.
    const ergebnis<QByteArray> anfang = bytes.anfang(bildbibliothek::anfangsbytes);
    f.lader = bildbibliothek::laderErkennen(anfang ? *anfang : QByteArray());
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
    // One core gives 8 threads, four cores give 16.
    oeffner.setMaxThreadCount(std::max(8, 4 * QThread::idealThreadCount()));
    // Blocks until all are done and keeps the order of the input, so result i belongs to argument
    // i and the photos stay in the order given.
    const QList<ergebnis<foto>> geladen = QtConcurrent::blockingMapped(&oeffner, argumente, &fotoLaden);
    for (qsizetype i = 0; i < geladen.size(); ++i) {
        const ergebnis<foto> &e = geladen[i];
        // Both lists grow together, so one index serves both. Without an error list, failures are
        // dropped silently.
        if (e) {
            f.argumente.push_back(e->datei);
            f.foto.push_back(*e);
        } else if (fehler) {
            fehler->push_back({argumente[i], e.satz()});
        }
    }
    return f;
}
