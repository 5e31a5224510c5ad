#include "bild/fotoladen.h"

#include "bild/bildbibliothek.h"
#include "bild/fotodatei.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <exception>

namespace {

fotoergebnis oeffnen(const QString &datei)
{
    fotoergebnis e;
    e.f.datei = datei;
    const QFileInfo info(datei);
    if (!info.exists()) {
        e.fehler = QStringLiteral("Die Datei gibt es nicht.");
        return e;
    }
    if (info.isDir()) {
        e.fehler = QStringLiteral("Das ist ein Ordner, kein Bild.");
        return e;
    }
    // A device or a pipe would be read without end.
    if (!info.isFile()) {
        e.fehler = QStringLiteral("Das ist keine gewöhnliche Datei.");
        return e;
    }
    QFile file(datei);
    if (!file.open(QIODevice::ReadOnly)) {
        e.fehler = QStringLiteral("Die Datei lässt sich nicht lesen (%1).").arg(file.errorString());
        return e;
    }
    e.f.stand = fotodatei::standLesen(file);
    const QByteArray anfang = file.read(bildbibliothek::anfangsbytes);
    if (file.error() != QFileDevice::NoError) {
        e.fehler = QStringLiteral("Die Datei lässt sich nicht lesen (%1).").arg(file.errorString());
        return e;
    }
    if (anfang.isEmpty()) {
        e.fehler = QStringLiteral("Die Datei ist leer.");
        return e;
    }
    const bildbibliothek::kopf kopf = bildbibliothek::kopfLesen(datei, anfang);
    if (!kopf.groesse.isValid()) {
        e.fehler = QStringLiteral("Die Datei ist kein lesbares Bild.");
        return e;
    }
    e.fehler = foto::groesseUnbrauchbar(kopf.groesse);
    if (!e.fehler.isEmpty())
        return e;
    e.f.pixel = kopf.groesse;
    e.f.lader = kopf.lader;
    e.f.medientyp = kopf.medientyp;
    return e;
}

} // namespace

fotoergebnis fotoLaden(const QString &datei)
{
    // Runs on the pool's threads: nothing may leave it as an exception.
    fotoergebnis e;
    e.f.datei = datei;
    try {
        return oeffnen(datei);
    } catch (const std::exception &x) {
        e.fehler = QStringLiteral("Die Datei lässt sich nicht öffnen (%1).").arg(QString::fromLocal8Bit(x.what()));
    } catch (...) {
        e.fehler = QStringLiteral("Die Datei lässt sich nicht öffnen.");
    }
    return e;
}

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
    oeffner.setMaxThreadCount(std::max(8, 4 * QThread::idealThreadCount()));
    const QList<fotoergebnis> geladen = QtConcurrent::blockingMapped(&oeffner, argumente, &fotoLaden);
    for (const fotoergebnis &e : geladen) {
        if (e.fehler.isEmpty()) {
            f.argumente.push_back(e.f.datei);
            f.foto.push_back(e.f);
        } else if (fehler) {
            fehler->push_back({e.f.datei, e.fehler});
        }
    }
    return f;
}
