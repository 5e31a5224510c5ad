#include "ablauf/startquellen.h"

#include "seite/seitenleser.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>

namespace {

// Why a file that is neither a picture nor a page opens not, when its first bytes tell more
// than that it is no picture; empty otherwise.
QString genauerGrund(const QString &pfad)
{
    QFile datei(pfad);
    if (!QFileInfo(pfad).isFile() || !datei.open(QIODevice::ReadOnly))
        return {};
    const QByteArray anfang = datei.read(4096);
    if (datei.atEnd() && istAbgeschnittenerSeitenanfang(anfang))
        return QStringLiteral("Die Seite bricht schon in ihren ersten Zeilen ab; nichts davon lässt sich öffnen.");
    const QByteArray kopf = anfang.left(256).trimmed().toLower();
    if (kopf.startsWith("<!doctype html") || kopf.startsWith("<html"))
        return QStringLiteral("Die Datei ist eine HTML-Seite, aber keine Feedback-Seite von Klangmal. "
                              "Öffnen lassen sich nur Seiten, die Klangmal gespeichert hat.");
    return {};
}

startquellen zusammenstellen(const QStringList &pfade, const QList<geoeffnetequelle> &geoeffnet)
{
    startquellen q;
    quint64 punktnummer = 0;
    for (qsizetype n = 0; n < pfade.size(); ++n) {
        const QString &pfad = pfade[n];
        const geoeffnetequelle &o = geoeffnet[n];
        if (!o.fehler.isEmpty()) {
            QString grund = o.seite ? o.grund : genauerGrund(pfad);
            q.seitenfehler = q.seitenfehler || o.seite || !grund.isEmpty();
            q.fehler.push_back({pfad, grund.isEmpty() ? o.fehler : grund});
        }
        if (o.fotos.empty())
            continue;
        const int basis = int(q.fotos.foto.size());
        for (const foto &f : o.fotos) {
            q.fotos.argumente.push_back(pfad);
            q.fotos.foto.push_back(f);
        }
        for (journalpunkt p : o.punkte) {
            p.kennung = punktnummer++;
            p.fotonummer += basis;
            q.beginn.quellpunkte.push_back(std::move(p));
        }
        q.beginn.quellen.push_back(quelleVon(pfad, int(o.fotos.size()), int(o.punkte.size())));
    }
    return q;
}

} // namespace

QFuture<startquellen> quellenOeffnen(const QStringList &pfade, std::function<geoeffnetequelle(const QString &)> oeffnen)
{
    return QtConcurrent::mapped(pfade, std::move(oeffnen)).then([pfade](QFuture<geoeffnetequelle> f) {
        return zusammenstellen(pfade, f.results());
    });
}

void anfuegen(fotoliste &fotos, sitzungsbeginn &b, startquellen &&neu)
{
    const int basis = int(fotos.foto.size());
    quint64 punktbasis = 0;
    for (const journalquelle &q : b.quellen)
        punktbasis += quint64(std::max(0, q.punkte));
    for (journalpunkt &p : neu.beginn.quellpunkte) {
        p.kennung += punktbasis;
        p.fotonummer += basis;
        b.quellpunkte.push_back(std::move(p));
    }
    b.quellen.insert(b.quellen.end(), neu.beginn.quellen.begin(), neu.beginn.quellen.end());
    fotos.argumente += neu.fotos.argumente;
    fotos.foto.insert(fotos.foto.end(), neu.fotos.foto.begin(), neu.fotos.foto.end());
}

QString startmeldung(const startquellen &q, bool keinesUebrig)
{
    if (!q.seitenfehler)
        return fotoliste::meldung(q.fehler, keinesUebrig);
    QString text = q.fehler.size() == 1 ? QStringLiteral("Diese Datei lässt sich nicht oder nicht ganz öffnen:\n")
                                        : QStringLiteral("Diese Dateien lassen sich nicht oder nicht ganz öffnen:\n");
    text += fotoliste::liste(q.fehler);
    text += keinesUebrig ? QStringLiteral("\n\nEs bleibt kein Bild übrig. Bitte starten Sie Klangmal mit Bilddateien (zum Beispiel "
                                          "JPEG oder PNG) oder mit einer Feedback-Seite, die Klangmal gespeichert hat.")
                         : QStringLiteral("\n\nAlles Übrige wird geöffnet.");
    return text;
}
