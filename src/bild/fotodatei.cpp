#include "bild/fotodatei.h"

#include "basis/plattform.h"
#include "basis/pruefsumme.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace fotodatei {

namespace {

dateistand stand(const plattform::dateikennung &k)
{
    dateistand d;
    d.groesse = k.groesse;
    d.geaendertNs = k.geaendertNs;
    d.statusNs = k.statusNs;
    d.knoten = k.knoten;
    d.geraet = k.geraet;
    return d;
}

QString groesseText(qint64 bytes)
{
    return QLocale(QLocale::German).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

dateistand standLesen(const QFile &offen)
{
    return stand(plattform::dateiLesen(offen));
}

dateistand standLesen(const QString &pfad)
{
    return stand(plattform::dateiLesen(pfad));
}

QString veraenderung(const dateistand &alt, const dateistand &neu)
{
    if (neu == alt)
        return {};
    if (neu.groesse < 0)
        return QStringLiteral("wurde seit dem Öffnen gelöscht oder umbenannt");
    if (neu.knoten != alt.knoten || neu.geraet != alt.geraet)
        return QStringLiteral("wurde seit dem Öffnen durch eine andere Datei ersetzt");
    if (neu.groesse != alt.groesse)
        return QStringLiteral("wurde seit dem Öffnen verändert: Sie ist jetzt %1 groß statt %2")
            .arg(groesseText(neu.groesse), groesseText(alt.groesse));
    const QDateTime wann = QDateTime::fromMSecsSinceEpoch(std::max(neu.geaendertNs, neu.statusNs) / 1000000);
    return QStringLiteral("wurde seit dem Öffnen verändert (am %1 um %2 Uhr)")
        .arg(wann.toString(QStringLiteral("dd.MM.yyyy")), wann.toString(QStringLiteral("HH:mm:ss")));
}

leseergebnis lesen(const QString &pfad, const dateistand &erwartet, std::optional<quint64> erwartetSumme,
                   const std::function<bool(QByteArrayView)> &stueck, const std::atomic<bool> *abbruch)
{
    leseergebnis e;
    const auto veraendert = [&](const QString &was) {
        e.veraendert = true;
        e.fehler = was;
        return e;
    };
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly)) {
        const QString was = veraenderung(erwartet, standLesen(pfad));
        if (!was.isEmpty())
            return veraendert(was);
        e.fehler = QStringLiteral("lässt sich nicht mehr lesen (%1)").arg(datei.errorString());
        return e;
    }
    // A file touched, copied back or replaced by the same bytes is still the photo that was
    // opened: with its checksum known, the bytes decide. Without it, its state does.
    const dateistand vorher = standLesen(datei);
    const QString was = veraenderung(erwartet, vorher);
    if (!was.isEmpty() && (!erwartetSumme || vorher.groesse != erwartet.groesse))
        return veraendert(was);
    QByteArray puffer(stueckgroesse, Qt::Uninitialized);
    pruefsumme summe;
    qint64 gelesen = 0;
    for (;;) {
        if (abbruch && abbruch->load()) {
            e.fehler = QStringLiteral("wurde nicht fertig gelesen");
            return e;
        }
        // A piece is filled completely unless the file ends: only the last may hold fewer than 3n bytes.
        qint64 n = 0;
        while (n < stueckgroesse) {
            const qint64 r = datei.read(puffer.data() + n, stueckgroesse - n);
            if (r < 0) {
                e.fehler = QStringLiteral("lässt sich nicht mehr lesen (%1)").arg(datei.errorString());
                return e;
            }
            if (r == 0)
                break;
            n += r;
        }
        if (n == 0)
            break;
        gelesen += n;
        summe.hinzu(QByteArrayView(puffer.constData(), n));
        if (stueck && !stueck(QByteArrayView(puffer.constData(), n))) {
            e.fehler = QStringLiteral("ließ sich nicht weitergeben");
            return e;
        }
        if (n < stueckgroesse)
            break;
    }
    // Written to while we read: the state tells, even when the size stayed the same.
    const QString waehrend = veraenderung(vorher, standLesen(datei));
    if (!waehrend.isEmpty())
        return veraendert(waehrend);
    const quint64 pruefsummeGelesen = summe.wert();
    if (gelesen != erwartet.groesse || (erwartetSumme && *erwartetSumme != pruefsummeGelesen))
        return veraendert(was.isEmpty() ? QStringLiteral("wurde seit dem Öffnen verändert: Ihr Inhalt ist ein anderer") : was);
    e.ok = true;
    e.pruefsumme = pruefsummeGelesen;
    return e;
}

} // namespace fotodatei
