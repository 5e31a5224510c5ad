#include "bild/fotoladen.h"

#include "bild/bildbibliothek.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QtConcurrent/QtConcurrentMap>

fotoergebnis fotoLaden(const QString &datei)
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
    e.f.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        e.fehler = QStringLiteral("Die Datei lässt sich nicht lesen (%1).").arg(file.errorString());
        return e;
    }
    if (e.f.bytes.isEmpty()) {
        e.fehler = QStringLiteral("Die Datei ist leer.");
        return e;
    }
    const bildbibliothek::kopf kopf = bildbibliothek::kopfLesen(e.f.bytes);
    if (!kopf.groesse.isValid()) {
        e.fehler = QStringLiteral("Die Datei ist kein lesbares Bild.");
        return e;
    }
    e.f.pixel = kopf.groesse;

    static const QMimeDatabase mime;
    QMimeType typ = mime.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    if (typ.isDefault())
        typ = mime.mimeTypeForData(e.f.bytes);
    e.f.medientyp = typ.name();
    return e;
}

foto fotoAusSpeicher(const QString &datei, const QByteArray &bytes, const QString &medientyp, QSize pixel)
{
    foto f;
    f.datei = datei;
    f.bytes = bytes;
    f.medientyp = medientyp;
    f.pixel = pixel;
    return f;
}

fotoliste fotolisteLaden(const QStringList &argumente, std::vector<fotoliste::unbrauchbar> *fehler)
{
    fotoliste f;
    const QList<fotoergebnis> geladen = QtConcurrent::blockingMapped(argumente, &fotoLaden);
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
