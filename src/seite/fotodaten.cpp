#include "seite/fotodaten.h"

#include "bild/bildbibliothek.h"
#include "bild/fotodatei.h"
#include "seite/base64.h"

#include <QByteArray>

namespace seite {

namespace {

// The name goes in last, so a file name that itself contains %1 stays as it is. nummer counts from
// 0: nummer 2 reads "Foto 3".
QString fotoname(const seitenfoto &f, std::size_t nummer)
{
    return QStringLiteral("Foto %1 (%2)").arg(nummer + 1).arg(f.name);
}

QString geaendert(const basis::fehlschlag &f)
{
    if (f.wie == basis::fehlschlag::art::veraendert)
        return f.satz + QStringLiteral(" Bitte legen Sie die Datei wieder so ab, wie sie beim Öffnen war, und speichern Sie erneut.");
    return f.satz;
}

// The storage of a page's photos was removed under the running program (a cleaner of the
// temporary folder): the page it came from still has them.
QString ausgelagertFehlt(const seitenfoto &f, std::size_t nummer, const basis::fehlschlag &fehler)
{
    return fotoname(f, nummer) + QStringLiteral(": ") + fehler.satz
           + QStringLiteral(" Bitte öffnen Sie die Seite, aus der es stammt, erneut und speichern Sie dann.");
}

} // namespace

basis::ergebnis<void> fotodatenSchreiben(const seitenfoto &f, std::size_t nummer, const std::function<bool(QByteArrayView)> &schreiben)
{
    return fotodatenSchreiben(f, nummer, {schreiben, [&](QByteArrayView bytes) { return base64::schreiben(bytes, schreiben); }});
}

basis::ergebnis<void> fotodatenSchreiben(const seitenfoto &f, std::size_t nummer, const fotodatenziel &ziel)
{
    if (!f.alsPng) {
        if (!ziel.text(QByteArray("data:" + f.medientyp + ";base64,")))
            return {};
        if (f.ausgelagert) {
            const basis::ergebnis<QByteArray> bytes = f.ausgelagert.lesen();
            if (!bytes)
                return basis::fehlschlagen(ausgelagertFehlt(f, nummer, bytes.fehler()));
            ziel.bytes(*bytes);
            return {};
        }
        if (f.datei.isEmpty()) {
            ziel.bytes(f.bytes);
            return {};
        }
        bool geschrieben = true;
        const basis::ergebnis<quint64> l = bild::fotodatei::lesen(f.datei, f.stand, f.pruefsumme, [&](QByteArrayView stueck) {
            geschrieben = ziel.bytes(stueck);
            return geschrieben;
        }, nullptr, fotoname(f, nummer));
        if (l || !geschrieben)
            return {};
        return basis::fehlschlagen(geaendert(l.fehler()), l.art());
    }

    // A document's page, drawn from the document as it was opened. Its state tells whether it is
    // still that one: reading a document of hundreds of pages again for each page would cost more
    // than drawing them.
    if (f.blatt >= 0) {
        const QString was = bild::fotodatei::veraenderung(f.stand, bild::fotodatei::standLesen(f.datei), fotoname(f, nummer));
        if (!was.isEmpty())
            return basis::fehlschlagen(geaendert({basis::fehlschlag::art::veraendert, was}), basis::fehlschlag::art::veraendert);
        const basis::ergebnis<QByteArray> png = bild::bildbibliothek::blattAlsPng(f.datei, f.blatt, f.pixel);
        if (!png)
            return basis::fehlschlagen(QStringLiteral("%1, Seite %2, ließ sich nicht zeichnen: %3").arg(fotoname(f, nummer)).arg(f.blatt + 1).arg(png.satz()));
        if (ziel.text("data:image/png;base64,"))
            ziel.bytes(*png);
        return {};
    }

    // A PNG of the upright picture, made from the bytes as they were opened.
    QByteArray bytes = f.bytes;
    if (f.ausgelagert) {
        basis::ergebnis<QByteArray> gelesen = f.ausgelagert.lesen();
        if (!gelesen)
            return basis::fehlschlagen(ausgelagertFehlt(f, nummer, gelesen.fehler()));
        bytes = std::move(*gelesen);
    } else if (!f.datei.isEmpty()) {
        bytes.clear();
        const basis::ergebnis<quint64> l = bild::fotodatei::lesen(f.datei, f.stand, f.pruefsumme, [&](QByteArrayView stueck) {
            bytes.append(stueck);
            return true;
        }, nullptr, fotoname(f, nummer));
        if (!l)
            return basis::fehlschlagen(geaendert(l.fehler()), l.art());
    }
    const basis::ergebnis<QByteArray> png = bild::bildbibliothek::alsPng(bytes, seitenHoechstgroesse);
    if (!png)
        return basis::fehlschlagen(QStringLiteral("%1 ließ sich nicht in PNG umwandeln: %2").arg(fotoname(f, nummer), png.satz()));
    bytes.clear();
    if (ziel.text("data:image/png;base64,"))
        ziel.bytes(*png);
    return {};
}

} // namespace seite
