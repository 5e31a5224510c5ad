#include "seite/seitenleser.h"

#include "basis/dateiart.h"
#include "basis/plattform.h"
#include "seite/seitenteile.h"
#include "seite/zeilenquelle.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace seite {

namespace {

// The document start as the writer writes it: the text a page is recognised by.
QByteArray seitenanfang(zeilenende ende)
{
    QByteArray seite;
    QBuffer puffer(&seite);
    puffer.open(QIODevice::WriteOnly);
    static_cast<void>(seiteSchreiben(puffer, {}, {}, ende)); // a page without photos, into memory: cannot fail
    // Without points, run 2 is one empty line before the script.
    return seite.left(seite.indexOf("<script>") - (ende == zeilenende::crlf ? 2 : 1));
}

const QByteArray &anfangLf()
{
    static const QByteArray text = seitenanfang(zeilenende::lf);
    return text;
}

const QByteArray &anfangCrlf()
{
    static const QByteArray text = seitenanfang(zeilenende::crlf);
    return text;
}

// A page is known by its first lines up to the body with its handler, which no other file has;
// whether the rest is as written is for the comparison at the end to say.
std::optional<zeilenende> erkennen(QByteArrayView anfang)
{
    for (const zeilenende e : {zeilenende::lf, zeilenende::crlf}) {
        const QByteArray &soll = e == zeilenende::lf ? anfangLf() : anfangCrlf();
        if (anfang.startsWith(QByteArrayView(soll).first(soll.indexOf("warten();\">") + 11)))
            return e;
    }
    return std::nullopt;
}

} // namespace

bool istSeitenanfang(QByteArrayView anfang)
{
    return erkennen(anfang).has_value();
}

bool istAbgeschnittenerSeitenanfang(QByteArrayView datei)
{
    // "<!DOCTYPE html>" alone may begin any page; what follows it is ours.
    if (datei.size() <= 16)
        return false;
    return anfangLf().startsWith(datei) || anfangCrlf().startsWith(datei);
}

bool seiteErkennen(const QString &pfad)
{
    QFile datei(pfad);
    QString fehler;
    if (basis::plattform::lesenOeffnen(datei, fehler) != basis::dateiart::gewoehnlich)
        return false;
    return istSeitenanfang(datei.read(anfangCrlf().size()));
}

basis::ergebnis<geleseneseite> seiteLesen(QIODevice &quelle, const QString &name)
{
    zeilenquelle q(quelle);
    const std::optional<zeilenende> e = erkennen(q.roh(anfangCrlf().size()));
    if (!e)
        return basis::fehlschlagen(q.lesefehler().isEmpty()
                                ? QStringLiteral("„%1“ ist keine Feedback-Seite von Klangmal. Öffnen lassen sich nur Seiten, die Klangmal gespeichert hat.").arg(name)
                                : QStringLiteral("„%1“ lässt sich nicht lesen (%2).").arg(name, q.lesefehler()));
    geleseneseite s = zusammensetzen(seitenteileLesen(q, *e), name);
    s.pruefsumme = q.ganzeSumme();
    return s;
}

basis::ergebnis<geleseneseite> seiteLesen(const QString &pfad)
{
    const QString name = QFileInfo(pfad).fileName();
    switch (basis::dateiartVon(pfad)) {
    case basis::dateiart::fehlt:
        return basis::fehlschlagen(QStringLiteral("„%1“ gibt es nicht.").arg(name));
    case basis::dateiart::ordner:
        return basis::fehlschlagen(QStringLiteral("„%1“ ist ein Ordner, keine Feedback-Seite.").arg(name));
    case basis::dateiart::besondere:
        return basis::fehlschlagen(QStringLiteral("„%1“ ist keine gewöhnliche Datei.").arg(name));
    case basis::dateiart::gewoehnlich:
        break;
    }
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return basis::fehlschlagen(QStringLiteral("„%1“ lässt sich nicht lesen (%2).").arg(name, datei.errorString()));
    return seiteLesen(datei, name);
}

std::vector<seitenfoto> seitenfotos(const geleseneseite &s, const QString &name)
{
    std::vector<seitenfoto> fotos;
    fotos.reserve(s.fotos.size());
    for (std::size_t k = 0; k < s.fotos.size(); ++k) {
        const gelesenesfoto &g = s.fotos[k];
        // Embedded as it was: the page held it in a format the browser draws.
        seitenfoto f;
        f.name = QStringLiteral("%1, Foto %2").arg(name).arg(k + 1);
        f.medientyp = g.medientyp;
        f.pixel = g.pixel;
        f.ausgelagert = g.bytes; // no file: the page's own bytes
        fotos.push_back(std::move(f));
    }
    return fotos;
}

std::vector<seitenpunkt> seitenpunkte(const geleseneseite &s)
{
    std::vector<seitenpunkt> punkte;
    punkte.reserve(s.punkte.size());
    for (const gelesenerpunkt &g : s.punkte)
        punkte.push_back({g, g.mp3});
    return punkte;
}

} // namespace seite
