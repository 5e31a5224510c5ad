#include "seite/fotodaten.h"

#include "bild/bildbibliothek.h"
#include "bild/fotodatei.h"
#include "seite/base64.h"

#include <QByteArray>

namespace {

// Base64 of `daten` in pieces of a multiple of 3 bytes, so that the pieces' texts join up.
bool base64Schreiben(QByteArrayView daten, const std::function<bool(QByteArrayView)> &schreiben)
{
    constexpr qsizetype stueck = 3 * 65536;
    QByteArray text(qsizetype(base64::laenge(std::size_t(stueck))), Qt::Uninitialized);
    for (qsizetype von = 0; von < daten.size(); von += stueck) {
        const qsizetype n = std::min(stueck, daten.size() - von);
        base64::kodieren(daten.data() + von, std::size_t(n), text.data());
        if (!schreiben(QByteArrayView(text.constData(), qsizetype(base64::laenge(std::size_t(n))))))
            return false;
    }
    return true;
}

QString fotoname(const seitenfoto &f, std::size_t nummer)
{
    return QStringLiteral("Foto %1 (%2)").arg(nummer + 1).arg(f.name);
}

QString geaendert(const seitenfoto &f, std::size_t nummer, const fotodatei::leseergebnis &l)
{
    if (l.veraendert)
        return fotoname(f, nummer) + u' ' + l.fehler
               + QStringLiteral(". Bitte legen Sie die Datei wieder so ab, wie sie beim Öffnen war, und speichern Sie erneut.");
    return fotoname(f, nummer) + u' ' + l.fehler + u'.';
}

// The storage of a page's photos was removed under the running program (a cleaner of the
// temporary folder): the page it came from still has them.
QString ausgelagertFehlt(const seitenfoto &f, std::size_t nummer, const QString &fehler)
{
    return fotoname(f, nummer) + u' ' + fehler
           + QStringLiteral(". Bitte öffnen Sie die Seite, aus der es stammt, erneut und speichern Sie dann.");
}

} // namespace

QString fotodatenSchreiben(const seitenfoto &f, std::size_t nummer, const std::function<bool(QByteArrayView)> &schreiben)
{
    if (!f.alsPng) {
        if (!schreiben(QByteArray("data:" + f.medientyp + ";base64,")))
            return {};
        if (f.ausgelagert) {
            QString fehler;
            const QByteArray bytes = f.ausgelagert.lesen(&fehler);
            if (!fehler.isEmpty())
                return ausgelagertFehlt(f, nummer, fehler);
            base64Schreiben(bytes, schreiben);
            return {};
        }
        if (f.datei.isEmpty()) {
            base64Schreiben(f.bytes, schreiben);
            return {};
        }
        bool geschrieben = true;
        const fotodatei::leseergebnis l = fotodatei::lesen(f.datei, f.stand, f.pruefsumme, [&](QByteArrayView stueck) {
            geschrieben = base64Schreiben(stueck, schreiben);
            return geschrieben;
        });
        return l.ok || !geschrieben ? QString() : geaendert(f, nummer, l);
    }

    // A PNG of the upright picture, made from the bytes as they were opened.
    QByteArray bytes = f.bytes;
    if (f.ausgelagert) {
        QString fehler;
        bytes = f.ausgelagert.lesen(&fehler);
        if (!fehler.isEmpty())
            return ausgelagertFehlt(f, nummer, fehler);
    } else if (!f.datei.isEmpty()) {
        bytes.clear();
        const fotodatei::leseergebnis l = fotodatei::lesen(f.datei, f.stand, f.pruefsumme, [&](QByteArrayView stueck) {
            bytes.append(stueck);
            return true;
        });
        if (!l.ok)
            return geaendert(f, nummer, l);
    }
    QString grund;
    const QByteArray png = bildbibliothek::alsPng(bytes, seitenHoechstgroesse, &grund);
    if (png.isEmpty())
        return QStringLiteral("%1 ließ sich nicht in PNG umwandeln (%2).")
            .arg(fotoname(f, nummer), grund.isEmpty() ? QStringLiteral("unbekannter Fehler") : grund);
    bytes.clear();
    if (schreiben("data:image/png;base64,"))
        base64Schreiben(png, schreiben);
    return {};
}
