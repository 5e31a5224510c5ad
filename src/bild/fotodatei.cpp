/*
 * Reads the state of a photo's file, words what changed between two states, and reads the bytes
 * while proving they are still those of the photo that was opened. The reading function takes the
 * file's state before and after its pass and compares each through the wording function, whose
 * empty result means unchanged. The checksum gathered on the way is the last test and the return
 * value.
 */
#include "bild/fotodatei.h"

#include "basis/groessentext.h"
#include "basis/plattform.h"
#include "basis/pruefsumme.h"

#include <QDateTime>
#include <QFile>

namespace bild {

namespace fotodatei {

modell::dateistand standLesen(const QFile &offen)
{
    return basis::plattform::dateiLesen(offen);
}

modell::dateistand standLesen(const QString &pfad)
{
    return basis::plattform::dateiLesen(pfad);
}

QString veraenderung(const modell::dateistand &alt, const modell::dateistand &neu, const QString &wer)
{
    // The tests below run from the broadest change to the narrowest, and the first that applies
    // gives the sentence: sizes are compared only once the file is known to exist and to be the
    // same one.
    if (neu == alt)
        return {};
    if (neu.groesse < 0)
        return QStringLiteral("%1 wurde seit dem Öffnen gelöscht oder umbenannt.").arg(wer);
    // Its size would say nothing of what stands there now.
    if (neu.art == basis::dateiart::ordner && alt.art != basis::dateiart::ordner)
        return QStringLiteral("%1 ist seit dem Öffnen ein Ordner.").arg(wer);
    if (neu.art == basis::dateiart::besondere && alt.art != basis::dateiart::besondere)
        return QStringLiteral("%1 ist seit dem Öffnen keine gewöhnliche Datei mehr, sondern ein Gerät, eine Pipe oder ein Socket.").arg(wer);
    if (neu.knoten != alt.knoten || neu.geraet != alt.geraet)
        return QStringLiteral("%1 wurde seit dem Öffnen durch eine andere Datei ersetzt.").arg(wer);
    if (neu.groesse != alt.groesse)
        return QStringLiteral("%1 wurde seit dem Öffnen verändert: Sie ist jetzt %2 groß statt %3.")
            .arg(wer, basis::groesseText(neu.groesse), basis::groesseText(alt.groesse));
    // Only the remaining differences get here, with size and identity equal. The later of the two
    // stamps counts, cut from nanoseconds to milliseconds.
    const QDateTime wann = QDateTime::fromMSecsSinceEpoch(std::max(neu.geaendertNs, neu.statusNs) / 1000000);
    return QStringLiteral("%1 wurde seit dem Öffnen verändert (am %2 um %3 Uhr).")
        .arg(wer, wann.toString(QStringLiteral("dd.MM.yyyy")), wann.toString(QStringLiteral("HH:mm:ss")));
}

basis::ergebnis<quint64> lesen(const QString &pfad, const modell::dateistand &erwartet, std::optional<quint64> erwartetSumme,
                        const std::function<bool(QByteArrayView)> &stueck, const std::atomic<bool> *abbruch,
                        const QString &wer)
{
    const auto veraendert = [](const QString &was) { return basis::fehlschlagen(was, basis::fehlschlag::art::veraendert); };
    QFile datei(pfad);
    QString fehler;
    if (const basis::dateiart art = basis::plattform::lesenOeffnen(datei, fehler); art != basis::dateiart::gewoehnlich) {
        const QString was = veraenderung(erwartet, standLesen(pfad), wer);
        // Without an open handle, the path's state has to explain the failure. If it explains
        // nothing and the file is a regular or missing one by kind, the plain read error is
        // reported instead of a change.
        if (!was.isEmpty())
            return veraendert(was);
        if (art != basis::dateiart::fehlt)
            return veraendert(QStringLiteral("%1 ist keine gewöhnliche Datei mehr.").arg(wer));
        return basis::fehlschlagen(QStringLiteral("%1 lässt sich nicht mehr lesen (%2).").arg(wer, fehler));
    }
    // A file touched, copied back or replaced by the same bytes is still the photo that was
    // opened: with its checksum known, the bytes decide. Without it, its state does.
    const modell::dateistand vorher = standLesen(datei);
    const QString was = veraenderung(erwartet, vorher, wer);
    // Another length cannot be the same bytes, so it fails at once even with a checksum. Otherwise
    // the sentence is kept for the final comparison.
    if (!was.isEmpty() && (!erwartetSumme || vorher.groesse != erwartet.groesse))
        return veraendert(was);
    QByteArray puffer(stueckgroesse, Qt::Uninitialized);
    basis::pruefsumme summe;
    qint64 gelesen = 0;
    for (;;) {
        if (abbruch && abbruch->load())
            return basis::fehlschlagen(QStringLiteral("%1 wurde nicht fertig gelesen.").arg(wer), basis::fehlschlag::art::abgebrochen);
        // A piece is filled completely unless the file ends: only the last may hold fewer than 3n bytes.
        qint64 n = 0;
        // A read may return less than asked, so the piece is filled in a loop. A file of 7,000,000
        // bytes gives two pieces of 3,145,728 and one of 708,544.
        while (n < stueckgroesse) {
            const qint64 r = datei.read(puffer.data() + n, stueckgroesse - n);
            if (r < 0)
                return basis::fehlschlagen(QStringLiteral("%1 lässt sich nicht mehr lesen (%2).").arg(wer, datei.errorString()));
            if (r == 0)
                break;
            n += r;
        }
        if (n == 0)
            break;
        gelesen += n;
        summe.hinzu(QByteArrayView(puffer.constData(), n));
        // The view points into the buffer that the next round overwrites, so it holds only during
        // the call. Pieces are handed on before the final checks: a receiver must discard them if
        // the function fails later.
        if (stueck && !stueck(QByteArrayView(puffer.constData(), n)))
            return basis::fehlschlagen(QStringLiteral("%1 ließ sich nicht weitergeben.").arg(wer));
        if (n < stueckgroesse)
            break;
    }
    // Written to while we read: the state tells, even when the size stayed the same.
    const QString waehrend = veraenderung(vorher, standLesen(datei), wer);
    // Compared with the state at the start of reading, not the expected one, so an earlier touch
    // that the checksum may excuse does not count here.
    if (!waehrend.isEmpty())
        return veraendert(waehrend);
    const quint64 gelesenSumme = summe.wert();
    if (gelesen != erwartet.groesse || (erwartetSumme && *erwartetSumme != gelesenSumme))
        return veraendert(was.isEmpty() ? QStringLiteral("%1 wurde seit dem Öffnen verändert: Ihr Inhalt ist ein anderer.").arg(wer) : was);
    return gelesenSumme;
}

} // namespace fotodatei

} // namespace bild
