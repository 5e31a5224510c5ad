#include "basis/groessentext.h"
#include "basis/mp3rahmen.h"
#include "bild/bildbibliothek.h"
#include "seite/base64lesen.h"
#include "seite/seitenteile.h"
#include "seite/zahltext.h"
#include "seite/zeilenquelle.h"

#include <optional>

namespace seite {

namespace {

// A photo of more than 1 GB or a recording of more than 256 MB is no part of a page we wrote:
// such data is passed over, never held. Nor is a data URL longer than the largest photo's.
constexpr qint64 fotoGrenze = qint64(1) << 30;
constexpr qint64 tonGrenze = qint64(256) << 20;
constexpr qint64 datenzeilenGrenze = fotoGrenze / 3 * 4 + (qint64(1) << 20);
// The longest line without data: the height sums grow with the number of photos.
constexpr qsizetype zeilenGrenze = 1 << 20;
// Overlong lines, which belong to no page, and the page's text without its data: beyond either
// the rest of the file is not read, and beyond so many photos or points neither.
constexpr qint64 fremdGrenze = qint64(64) << 20;
constexpr qsizetype geruestGrenze = qsizetype(64) << 20;
constexpr std::size_t teilGrenze = 100000;
constexpr qint64 nummerGrenze = 1000000000;

// Walks through one line as the writer builds it.
struct zeiger
{
    QByteArrayView t;
    qsizetype i = 0;

    bool wort(QByteArrayView w)
    {
        if (!t.sliced(i).startsWith(w))
            return false;
        i += w.size();
        return true;
    }
    // A decimal as the writer writes it: no sign, no leading zero, at most 18 digits.
    bool zahl(qint64 &z)
    {
        qsizetype n = 0;
        while (i + n < t.size() && t[i + n] >= '0' && t[i + n] <= '9')
            ++n;
        if (n == 0 || n > 18 || (n > 1 && t[i] == '0'))
            return false;
        z = 0;
        for (qsizetype k = 0; k < n; ++k)
            z = z * 10 + (t[i + k] - '0');
        i += n;
        return true;
    }
    bool zahlIst(qint64 soll)
    {
        qint64 z = 0;
        return zahl(z) && z == soll;
    }
    // The characters a number text may consist of; what they mean is for zahlLesen to say.
    QByteArrayView zahltext()
    {
        const qsizetype von = i;
        while (i < t.size() && i - von <= 40
               && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.' || t[i] == 'e' || t[i] == 'E' || t[i] == '+' || t[i] == '-'))
            ++i;
        return t.sliced(von, i - von);
    }
    bool amEnde() const { return i == t.size(); }
};

// "image/" and a subtype of the letters a registered media type name may use.
bool bildtyp(QByteArrayView typ)
{
    if (typ.size() > 127 || !typ.startsWith("image/") || typ.size() == 6)
        return false;
    for (const char c : typ.sliced(6))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '+'
              || c == '-' || c == '_'))
            return false;
    return true;
}

// A text from the page, fit to be quoted in a message.
QString zitat(QByteArrayView text)
{
    QString s;
    for (const char c : text.first(std::min<qsizetype>(text.size(), 24)))
        s += c >= 0x20 && c < 0x7f ? QChar(c) : QChar(u'?');
    return text.size() > 24 ? s + QStringLiteral("…") : s;
}

// Why a data URL gives no usable bytes; empty when it does.
QString datenfehler(base64::leser::ergebnis e, bool abgeschlossen, bool aufnahme)
{
    switch (e) {
    case base64::leser::ergebnis::zuGross:
        return aufnahme ? QStringLiteral("seine Aufnahme ist größer als %1").arg(basis::groesseText(tonGrenze))
                        : QStringLiteral("seine Bilddaten sind größer als %1").arg(basis::groesseText(fotoGrenze));
    case base64::leser::ergebnis::leer:
        return aufnahme ? QStringLiteral("seine Aufnahme ist leer") : QStringLiteral("seine Bilddaten sind leer");
    case base64::leser::ergebnis::gut:
        if (abgeschlossen)
            return {};
        break;
    case base64::leser::ergebnis::unvollstaendig:
    case base64::leser::ergebnis::unsauber:
        break;
    }
    return aufnahme ? QStringLiteral("die Base64-Daten seiner Aufnahme sind beschädigt")
                    : QStringLiteral("die Base64-Daten seines Bildes sind beschädigt");
}

class zeilenleser
{
public:
    zeilenleser(zeilenquelle &quelle, zeilenende ende) : q(quelle) { t.ende = ende; }

    seitenteile lesen();

private:
    void zeileLesen();
    bool tonzeile(QByteArrayView kopf);
    bool fotozeile(QByteArrayView kopf);
    // The Base64 data of a data URL from where the line stands up to its closing `schluss`,
    // decoded into `ziel` (at most `grenze` bytes; 0 only checks); the rest of the line goes.
    base64::leser::ergebnis datenLesen(QByteArray &ziel, qint64 grenze, QByteArrayView schluss, bool &abgeschlossen);
    void textzeile(QByteArrayView text);
    void lageLesen(zeiger &z, qint64 i, bool waagrecht);
    void zeileAbschliessen(qint64 hoechstens = datenzeilenGrenze);

    fototeile &foto(qint64 k) { return teil(t.fotos, k, verworfenesFoto); }
    punktteile &punkt(qint64 i) { return teil(t.punkte, i, verworfenerPunkt); }
    // Past the limit a new part goes to a spare that is thrown away, and reading stops.
    template<class T>
    T &teil(std::map<qint64, T> &teile, qint64 nummer, T &ersatz)
    {
        if (teile.size() >= teilGrenze && !teile.contains(nummer)) {
            zuViele = true;
            ersatz = T();
            return ersatz;
        }
        return teile[nummer];
    }

    zeilenquelle &q;
    seitenteile t;
    modell::fotoablageschreiber ablage;
    fototeile verworfenesFoto;
    punktteile verworfenerPunkt;
    qint64 fremd = 0;
    int zeile = 0;
    std::optional<qint64> farbpunkt; // the point whose colour the next fill line gives
    bool schluss = false;            // the closing tag has been read with its line end
    bool zuViele = false;
    bool ueberlang = false;
    bool endeGelesen = false;        // the line just passed had its line end
};

seitenteile zeilenleser::lesen()
{
    bool angehalten = false;
    while (!q.amEnde()) {
        if (ueberlang || fremd > fremdGrenze || t.geruest.size() > geruestGrenze || zuViele) {
            t.allgemein << (zuViele ? QStringLiteral("Nach Zeile %1 stehen mehr als %2 Fotos oder Punkte in der Datei; der Rest wurde nicht gelesen.").arg(zeile).arg(teilGrenze)
                                    : QStringLiteral("Nach Zeile %1 gehört der Inhalt nicht mehr zur Seite; der Rest der Datei wurde nicht gelesen.").arg(zeile));
            angehalten = true;
            break;
        }
        zeileLesen();
    }
    if (!q.lesefehler().isEmpty())
        t.allgemein << QStringLiteral("Beim Lesen trat ein Fehler auf (%1).").arg(q.lesefehler());
    else if (!schluss && !angehalten)
        t.allgemein.prepend(QStringLiteral("Die Seite bricht vor ihrem Ende ab."));
    return std::move(t);
}

void zeilenleser::zeileLesen()
{
    ++zeile;
    bool ganz = false;
    const QByteArrayView kopf = q.vorschau(512, &ganz);
    if (tonzeile(kopf) || fotozeile(kopf))
        return;
    const QByteArrayView text = q.vorschau(zeilenGrenze, &ganz);
    if (!ganz) {
        qint64 rest = 0;
        ueberlang = q.zeileBeenden(&rest, fremdGrenze - fremd) == zeilenquelle::ende::abgebrochen;
        fremd += rest;
        melden(t.allgemein, QStringLiteral("Zeile %1 ist länger als jede, die Klangmal schreibt, und wurde übergangen.").arg(zeile), 20);
        t.geruest.append('\0').append('\n'); // never equal to the writer's text
        return;
    }
    textzeile(text);
    t.geruest += text;
    const bool schlusszeile = text == "</html>";
    q.verbrauchen(text.size());
    zeileAbschliessen();
    schluss = schluss || (schlusszeile && endeGelesen);
}

// Passes the line end; whatever the line still holds is not the page's.
void zeilenleser::zeileAbschliessen(qint64 hoechstens)
{
    qint64 rest = 0;
    const zeilenquelle::ende e = q.zeileBeenden(&rest, hoechstens);
    if (rest > 0)
        t.geruest += '\0';
    if (e == zeilenquelle::ende::lf)
        t.geruest += '\n';
    else if (e == zeilenquelle::ende::crlf)
        t.geruest += "\r\n";
    endeGelesen = e == zeilenquelle::ende::lf || e == zeilenquelle::ende::crlf;
    ueberlang = ueberlang || e == zeilenquelle::ende::abgebrochen;
}

// <audio id="i" onended = "si = 1; anpassen();" src="data:audio/mp3;base64,…"></audio>
bool zeilenleser::tonzeile(QByteArrayView kopf)
{
    zeiger z{kopf};
    qint64 i = 0;
    if (!z.wort("<audio id=\"") || !z.zahl(i) || i >= nummerGrenze || !z.wort("\" onended = \"s") || !z.zahlIst(i)
        || !z.wort(" = 1; anpassen();\" src=\""))
        return false;
    punktteile &p = punkt(i);
    const bool doppelt = ++p.tonzeilen > 1;
    if (doppelt)
        melden(p.fehler, QStringLiteral("seine Aufnahme steht mehrfach in der Seite"));
    if (!z.wort("data:audio/mp3;base64,")) {
        if (!doppelt)
            melden(p.fehler, QStringLiteral("seine Aufnahme ist kein MP3"));
        t.geruest += kopf.first(z.i);
        q.verbrauchen(z.i);
        zeileAbschliessen();
        return true;
    }
    t.geruest += kopf.first(z.i);
    q.verbrauchen(z.i);

    QByteArray mp3;
    bool abgeschlossen = false;
    const base64::leser::ergebnis e = datenLesen(mp3, doppelt ? 0 : tonGrenze, "\"></audio>", abgeschlossen);
    if (doppelt)
        return true;
    const QString fehler = datenfehler(e, abgeschlossen, true);
    if (!fehler.isEmpty())
        melden(p.fehler, fehler);
    else if (!basis::beginntWieMp3(mp3))
        melden(p.fehler, QStringLiteral("seine Aufnahme ist kein MP3"));
    else {
        p.ton = true;
        p.mp3 = std::move(mp3);
    }
    return true;
}

base64::leser::ergebnis zeilenleser::datenLesen(QByteArray &ziel, qint64 grenze, QByteArrayView schluss, bool &abgeschlossen)
{
    base64::leser b(ziel, grenze);
    q.durchreichen([&](const char *d, qsizetype n) { return b.nehmen(d, n); });
    const base64::leser::ergebnis e = b.beenden();
    bool ganz = false;
    const QByteArrayView schlussteil = q.vorschau(64, &ganz);
    abgeschlossen = ganz && schlussteil == schluss;
    if (abgeschlossen) {
        t.geruest += schlussteil;
        q.verbrauchen(schlussteil.size());
    }
    zeileAbschliessen();
    return e;
}

// foto[k].src = "data:image/…;base64,…"
bool zeilenleser::fotozeile(QByteArrayView kopf)
{
    zeiger z{kopf};
    qint64 k = 0;
    if (!z.wort("foto[") || !z.zahl(k) || k >= nummerGrenze || !z.wort("].src = \""))
        return false;
    fototeile &f = foto(k);
    const bool doppelt = ++f.datenzeilen > 1;
    if (doppelt)
        melden(f.fehler, QStringLiteral("seine Bilddaten stehen mehrfach in der Seite"));
    const qsizetype typAnfang = z.i + 5;
    const qsizetype typEnde = kopf.indexOf(";base64,", typAnfang);
    if (!z.wort("data:") || typEnde < 0 || !bildtyp(kopf.sliced(typAnfang, typEnde - typAnfang))) {
        if (!doppelt)
            melden(f.fehler, QStringLiteral("es hat keinen Bild-Medientyp"));
        t.geruest += kopf.first(z.i);
        q.verbrauchen(z.i);
        zeileAbschliessen();
        return true;
    }
    const QByteArray typ = kopf.sliced(typAnfang, typEnde - typAnfang).toByteArray();
    const qsizetype datenAnfang = typEnde + 8;
    t.geruest += kopf.first(datenAnfang);
    q.verbrauchen(datenAnfang);

    QByteArray bytes;
    bool abgeschlossen = false;
    const base64::leser::ergebnis e = datenLesen(bytes, doppelt ? 0 : fotoGrenze, "\"", abgeschlossen);
    if (doppelt)
        return true;
    const QString fehler = datenfehler(e, abgeschlossen, false);
    if (!fehler.isEmpty()) {
        melden(f.fehler, fehler);
        return true;
    }
    // The header is read while the bytes are at hand; then they go to the storage, so that the
    // page's photos together never take more memory than the largest of them.
    if (const basis::ergebnis<bild::bildbibliothek::kopf> gelesen = bild::bildbibliothek::kopfLesen(bytes)) {
        f.kopfgroesse = gelesen->groesse;
        f.kopftyp = gelesen->medientyp;
    }
    basis::ergebnis<modell::fotobytes> abgelegt = ablage.ablegen(bytes);
    if (!abgelegt) {
        // Why the storage refused them is a sentence of its own, told once for the page.
        melden(f.fehler, QStringLiteral("seine Bilddaten lassen sich nicht zwischenspeichern"));
        melden(t.allgemein, abgelegt.satz());
        return true;
    }
    f.bytes = std::move(*abgelegt);
    f.daten = true;
    f.medientyp = typ;
    return true;
}

void zeilenleser::lageLesen(zeiger &z, qint64 i, bool waagrecht)
{
    punktteile &p = punkt(i);
    const QString welche = waagrecht ? QStringLiteral("waagrechte") : QStringLiteral("senkrechte");
    if (waagrecht ? p.h : p.v) {
        melden(p.fehler, QStringLiteral("seine %1 Lage steht mehrfach in der Seite").arg(welche));
        return;
    }
    const QByteArrayView text = z.zahltext();
    qint64 k = 0;
    bool form = false;
    if (waagrecht) {
        form = z.wort(" * t.width);") && z.amEnde();
    } else if (z.wort(" * fh[") && z.zahl(k) && z.wort("] + ")) {
        // The heights of the photos above, then the number of gaps between them.
        qint64 j = 0;
        while (j < k && z.wort("fh[") && z.zahlIst(j) && z.wort("] + "))
            ++j;
        form = j == k && z.zahlIst(k) && z.wort(");") && z.amEnde();
    }
    const std::optional<double> wert = zahlLesen(text);
    if (!form || !wert) {
        melden(p.fehler, (form ? QStringLiteral("seine %1 Lage (Zeile %2) ist keine Zahl") : QStringLiteral("seine %1 Lage (Zeile %2) ist unlesbar"))
                             .arg(welche).arg(zeile));
        return;
    }
    // Points are placed on their photo: from its left edge to before its right one, and from its
    // top row to the gap row below it.
    const bool innen = waagrecht ? *wert >= 0 && *wert < 1 : *wert >= 0 && *wert <= 1;
    if (!innen) {
        melden(p.fehler, QStringLiteral("seine %1 Lage %2 liegt außerhalb des Fotos").arg(welche, zitat(text)));
        return;
    }
    if (waagrecht) {
        p.h = true;
        p.wert.horizontal = *wert;
        p.wert.horizontaltext = text.toByteArray();
    } else {
        p.v = true;
        p.wert.vertikal = *wert;
        p.wert.vertikaltext = text.toByteArray();
        p.wert.fotonummer = int(k); // below nummerGrenze
    }
}

// The lines without data that carry a photo's size, a point's place or its colour.
void zeilenleser::textzeile(QByteArrayView text)
{
    zeiger z{text};
    qint64 i = 0;
    if (z.wort("  fh[")) {
        if (!z.zahl(i) || i >= nummerGrenze || !z.wort("] = Math.floor("))
            return;
        fototeile &f = foto(i);
        qint64 hoch = 0;
        qint64 breit = 0;
        if (f.groesse) {
            melden(f.fehler, QStringLiteral("seine Größe steht mehrfach in der Seite"));
        } else if (!z.zahl(hoch) || !z.wort(" / ") || !z.zahl(breit) || !z.wort(" * t.width);") || !z.amEnde()) {
            melden(f.fehler, QStringLiteral("seine Größe (Zeile %1) ist unlesbar").arg(zeile));
        } else if (hoch < 1 || breit < 1 || hoch > 10000000 || breit > 10000000) {
            melden(f.fehler, QStringLiteral("seine Größe %1 × %2 gibt es nicht").arg(breit).arg(hoch));
        } else {
            f.groesse = true;
            f.pixel = QSize(int(breit), int(hoch));
        }
        return;
    }
    if (z.wort("  px[") || z.wort("  py[")) {
        const bool waagrecht = text[3] == 'x';
        if (z.zahl(i) && i < nummerGrenze && z.wort("] = Math.floor("))
            lageLesen(z, i, waagrecht);
        return;
    }
    if (z.wort("  tc.globalAlpha = s")) {
        farbpunkt.reset();
        if (z.zahl(i) && i < nummerGrenze && z.wort(";") && z.amEnde())
            farbpunkt = i;
        return;
    }
    if (z.wort("  tc.fillStyle = \"") && farbpunkt && text.size() >= z.i + 2 && text.endsWith("\";")) {
        punktteile &p = punkt(*farbpunkt);
        const QByteArrayView farbe = text.sliced(z.i, text.size() - z.i - 2);
        farbpunkt.reset();
        if (p.farbe)
            melden(p.fehler, QStringLiteral("seine Farbe steht mehrfach in der Seite"));
        else if (farbe != "#a00000" && farbe != "#00a000")
            melden(p.fehler, QStringLiteral("seine Farbe „%1“ ist keine von Klangmal").arg(zitat(farbe)));
        else {
            p.farbe = true;
            p.wert.farbe = QString::fromLatin1(farbe);
        }
    }
}

} // namespace

seitenteile seitenteileLesen(zeilenquelle &quelle, zeilenende ende)
{
    return zeilenleser(quelle, ende).lesen();
}

} // namespace seite
