#include "seite/seitenteile.h"

#include "bild/bildbibliothek.h"
#include "modell/foto.h"
#include "seite/empfaengerteil.h"

#include <QIODevice>

namespace seite {

namespace {

constexpr int gezeigteProbleme = 10;

// Compares what the writer writes with the page's text, without holding the writer's output.
class vergleich : public QIODevice
{
public:
    // Keeps a reference only, so the text must outlive the object.
    explicit vergleich(const QByteArray &s) : soll(s) { open(QIODevice::WriteOnly); }
    qint64 abweichung = -1; // first byte that differs

    // -1 when both texts are equal. Output that stops early deviates where it stops: 90 matching
    // bytes against a text of 100 give 90.
    qint64 ende() const { return abweichung >= 0 ? abweichung : (stelle == soll.size() ? -1 : stelle); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Claims all bytes as written even after a difference, so that the writer runs on and a
    // failure it returns is not merely a mismatch.
    qint64 writeData(const char *daten, qint64 n) override
    {
        if (abweichung < 0) {
            // Cannot be negative: output running past the text's end sets `abweichung` at once, so
            // until then `stelle` is at most the text's size.
            const qint64 gleich = std::min<qint64>(n, soll.size() - stelle);
            for (qint64 k = 0; k < gleich; ++k)
                if (daten[k] != soll[stelle + k]) {
                    abweichung = stelle + k;
                    break;
                }
            if (abweichung < 0 && gleich < n)
                abweichung = soll.size();
        }
        stelle += n;
        return n;
    }

private:
    const QByteArray &soll;
    qint64 stelle = 0;
};

// Keeps the photos and points that are whole, numbered without gaps, and says what the others lack.
void teileBeurteilen(seitenteile &t, geleseneseite &s)
{
    const auto luecken = [&](const auto &teile, const QString &einzeln, const QString &mehrere) {
        qint64 erwartet = 0;
        for (const auto &[k, teil] : teile) {
            Q_UNUSED(teil);
            if (k == erwartet + 1)
                s.probleme << QStringLiteral("%1 %2 fehlt.").arg(einzeln).arg(erwartet + 1);
            else if (k > erwartet)
                s.probleme << QStringLiteral("%1 %2 bis %3 fehlen.").arg(mehrere).arg(erwartet + 1).arg(k);
            erwartet = k + 1;
        }
    };
    luecken(t.fotos, QStringLiteral("Foto"), QStringLiteral("Fotos"));

    std::map<qint64, int> nummer; // photo number in the page -> in the result
    for (auto &[k, f] : t.fotos) {
        if (f.fehler.isEmpty() && !f.daten)
            f.fehler << QStringLiteral("seine Bilddaten fehlen");
        if (f.fehler.isEmpty() && !f.groesse)
            f.fehler << QStringLiteral("seine Größe fehlt");
        if (f.fehler.isEmpty()) {
            const QSize groesse = f.kopfgroesse;
            // The rules of a picture file hold for a page's photo too: its content says what it
            // is, and a size no file may have opens from no page either.
            const std::optional<QString> mangel = groesse.isValid() ? modell::foto::groessenmangel(groesse) : std::nullopt;
            if (!groesse.isValid()) {
                f.fehler << QStringLiteral("seine Bilddaten sind kein lesbares Bild");
            } else if (!f.kopftyp.isEmpty() && f.kopftyp.compare(QString::fromLatin1(f.medientyp), Qt::CaseInsensitive) != 0) {
                f.fehler << QStringLiteral("seine Bilddaten sind %1, nicht %2, wie die Seite angibt")
                                .arg(f.kopftyp, QString::fromLatin1(f.medientyp));
            } else if (mangel) {
                f.fehler << QStringLiteral("seine Größe %1 × %2 öffnet Klangmal nicht (%3)")
                                .arg(groesse.width()).arg(groesse.height()).arg(*mangel);
            } else if (groesse != f.pixel) {
                s.probleme << QStringLiteral("Foto %1: Die Seite nennt die Größe %2 × %3, das Bild ist %4 × %5 groß; es gilt die des Bildes.")
                                  .arg(k + 1).arg(f.pixel.width()).arg(f.pixel.height()).arg(groesse.width()).arg(groesse.height());
                f.pixel = groesse;
            }
        }
        if (!f.fehler.isEmpty()) {
            s.probleme << QStringLiteral("Foto %1 ist unbrauchbar: %2.").arg(k + 1).arg(f.fehler.join(QStringLiteral("; ")));
            continue;
        }
        nummer[k] = int(s.fotos.size());
        s.fotos.push_back({std::move(f.medientyp), f.pixel, std::move(f.bytes)});
    }

    luecken(t.punkte, QStringLiteral("Punkt"), QStringLiteral("Punkte"));
    for (auto &[i, p] : t.punkte) {
        if (p.fehler.isEmpty()) {
            if (!p.ton)
                p.fehler << QStringLiteral("seine Aufnahme fehlt");
            if (!p.h || !p.v)
                p.fehler << QStringLiteral("seine Lage fehlt");
            if (!p.farbe)
                p.fehler << QStringLiteral("seine Farbe fehlt");
        }
        const qint64 foto = p.wert.fotonummer;
        if (p.fehler.isEmpty() && !nummer.contains(foto))
            p.fehler << (t.fotos.contains(foto) ? QStringLiteral("sein Foto %1 ist unbrauchbar") : QStringLiteral("sein Foto %1 fehlt")).arg(foto + 1);
        if (!p.fehler.isEmpty()) {
            s.probleme << QStringLiteral("Punkt %1 ist unbrauchbar: %2.").arg(i + 1).arg(p.fehler.join(QStringLiteral("; ")));
            continue;
        }
        p.wert.fotonummer = nummer[foto];
        s.punkte.push_back({std::move(p.wert), std::move(p.mp3)});
    }
    if (s.fotos.empty() && t.allgemein.isEmpty() && s.probleme.isEmpty())
        s.probleme << QStringLiteral("Die Seite enthält kein Foto.");
}

// Every photo and point is whole: the rest of the page must be exactly what the writer writes
// for them. Anything else (lines added, moved or changed) is named, and left unused.
void vergleichen(const QByteArray &geruest, geleseneseite &s, const QString &name)
{
    std::vector<seitenfoto> f = seitenfotos(s, name);
    for (seitenfoto &b : f)
        b.ausgelagert = modell::fotobytes();
    std::vector<seitenpunkt> p;
    for (const gelesenerpunkt &g : s.punkte)
        p.push_back({g, QByteArray(), empfaengerSekunden(g.mp3)});
    // The receiver's block, of whichever version, is judged on its own (from its first line to
    // the line "</body>"); the rest must be the page as written without it. A page written before
    // there was a block is whole without one; written again, it gets this version's.
    const QByteArray nl = s.ende == zeilenende::crlf ? "\r\n" : "\n";
    const qsizetype anfang = empfaengerteilAnfang(geruest);
    qsizetype laenge = 0;
    qint64 ab = -1; // the first byte of the page's lines that is not what Klangmal writes
    if (anfang >= 0) {
        const qsizetype schluss = geruest.indexOf(QByteArray("\n</body>" + nl), anfang);
        if (schluss < 0)
            ab = anfang;
        else
            laenge = schluss + 1 - anfang;
    }
    if (ab < 0) {
        const QByteArray rest = anfang >= 0 ? QByteArray(geruest).remove(anfang, laenge) : geruest;
        vergleich v(rest);
        const basis::ergebnis<void> e = seiteSchreiben(v, f, p, s.ende, seitenform::ohneEmpfaengerteil);
        ab = e ? v.ende() : 0;
        if (ab >= 0 && anfang >= 0 && ab >= anfang)
            ab += laenge;
    }
    if (ab < 0 && anfang >= 0) {
        const qsizetype b = empfaengerteilAbweichung(QByteArrayView(geruest).sliced(anfang, laenge), p, s.ende);
        if (b >= 0)
            ab = anfang + b;
    }
    if (ab < 0)
        return;
    const qint64 zeilennummer = QByteArrayView(geruest).first(std::min<qint64>(ab, geruest.size())).count('\n') + 1;
    s.probleme << QStringLiteral("Ab Zeile %1 weicht die Seite von dem ab, was Klangmal schreibt; was dort anders ist, bleibt unbeachtet.")
                      .arg(zeilennummer);
}

// What is wrong and what opens; empty when nothing is.
QString befund(const geleseneseite &s)
{
    if (s.probleme.isEmpty())
        return {};
    QStringList gezeigt = s.probleme.mid(0, gezeigteProbleme);
    // With 13 problems, ten are quoted and the last sentence counts the other 3.
    if (s.probleme.size() > gezeigteProbleme)
        gezeigt << QStringLiteral("Dazu %1 weitere Schäden.").arg(s.probleme.size() - gezeigteProbleme);
    const auto anzahl = [](qsizetype n, const QString &eins, const QString &viele) {
        return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? eins : viele);
    };
    const QString rest = s.fotos.empty()
        ? QStringLiteral("Nichts davon lässt sich öffnen.")
        : QStringLiteral("Geöffnet wird, was erhalten ist: %1 und %2.")
              .arg(anzahl(qsizetype(s.fotos.size()), QStringLiteral("Foto"), QStringLiteral("Fotos")),
                   anzahl(qsizetype(s.punkte.size()), QStringLiteral("Punkt"), QStringLiteral("Punkte")));
    return gezeigt.join(u' ') + u' ' + rest;
}

} // namespace

geleseneseite zusammensetzen(seitenteile &&t, const QString &name)
{
    geleseneseite s;
    s.ende = t.ende;
    // Moves the bytes and recordings out of `t`, but leaves `allgemein` and `geruest`, which are
    // needed below. General damage is put in front only afterwards.
    teileBeurteilen(t, s);
    s.probleme = t.allgemein + s.probleme;
    if (s.probleme.isEmpty())
        vergleichen(t.geruest, s, name);
    // Comes after the comparison, which may add a problem of its own.
    const QString b = befund(s);
    if (!b.isEmpty()) {
        s.schaden = QStringLiteral("„%1“ ist beschädigt. %2").arg(name, b);
        s.schadenOhneNamen = QStringLiteral("Die Seite ist beschädigt. ") + b;
    }
    return s;
}

} // namespace seite
