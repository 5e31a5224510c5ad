#include "seite/seitenleser.h"

#include "bild/bildbibliothek.h"
#include "seite/base64lesen.h"
#include "seite/zahltext.h"
#include "seite/zeilenquelle.h"
#include "ton/konverter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <optional>

namespace {

// A photo of more than 1 GB or a recording of more than 256 MB is no part of a page we wrote:
// such data is checked and passed over, never held.
constexpr qint64 fotoGrenze = qint64(1) << 30;
constexpr qint64 tonGrenze = qint64(256) << 20;
// The longest line without data: the height sums grow with the number of photos.
constexpr qsizetype zeilenGrenze = 1 << 20;
// Overlong lines, which belong to no page, and the page's text without its data: beyond either
// the rest of the file is not read, and beyond so many photos or points neither. A data URL
// longer than the largest photo's is not one either.
constexpr qint64 fremdGrenze = qint64(64) << 20;
constexpr qint64 datenzeilenGrenze = fotoGrenze / 3 * 4 + (qint64(1) << 20);
constexpr qsizetype geruestGrenze = qsizetype(64) << 20;
constexpr std::size_t teilGrenze = 100000;
constexpr qint64 nummerGrenze = 1000000000;
constexpr int gezeigteProbleme = 10;

// The document start as the writer writes it: the text a page is recognised by.
QByteArray seitenanfang(zeilenende ende)
{
    QByteArray seite;
    QBuffer puffer(&seite);
    puffer.open(QIODevice::WriteOnly);
    seiteSchreiben(puffer, {}, {}, ende);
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

bool istMp3(const QByteArray &b)
{
    if (b.startsWith("ID3"))
        return true;
    if (b.size() < 4)
        return false;
    const auto u = [&](int k) { return static_cast<unsigned char>(b[k]); };
    // An MPEG audio frame header: sync, a version, a layer, a bit rate and a sample rate that exist.
    return u(0) == 0xff && (u(1) & 0xe0) == 0xe0 && ((u(1) >> 3) & 3) != 1 && ((u(1) >> 1) & 3) != 0
           && (u(2) >> 4) != 15 && ((u(2) >> 2) & 3) != 3;
}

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

// Adds a reason once, and only a few: a crafted page may repeat a line a million times.
void melden(QStringList &liste, const QString &text, qsizetype hoechstens = 4)
{
    if (liste.size() < hoechstens && !liste.contains(text))
        liste << text;
}

QString datenfehler(base64::leser::ergebnis e, bool abgeschlossen, const QString &was, qint64 grenze)
{
    switch (e) {
    case base64::leser::ergebnis::zuGross:
        return QStringLiteral("%1 ist größer als %2 MB").arg(was).arg(grenze >> 20);
    case base64::leser::ergebnis::leer:
        return QStringLiteral("%1 ist leer").arg(was);
    case base64::leser::ergebnis::gut:
        if (abgeschlossen)
            return {};
        break;
    case base64::leser::ergebnis::unvollstaendig:
    case base64::leser::ergebnis::unsauber:
        break;
    }
    return QStringLiteral("die Base64-Daten %1 sind beschädigt").arg(was == QLatin1String("die Aufnahme") ? QStringLiteral("der Aufnahme")
                                                                                                            : QStringLiteral("des Bildes"));
}

struct fototeile
{
    int datenzeilen = 0;
    bool daten = false;
    bool groesse = false;
    QByteArray medientyp;
    QByteArray bytes;
    QSize pixel;
    QStringList fehler;
};

struct punktteile
{
    int tonzeilen = 0;
    bool ton = false;
    bool h = false;
    bool v = false;
    bool farbe = false;
    QByteArray mp3;
    QByteArray htext;
    QByteArray vtext;
    double hwert = 0;
    double vwert = 0;
    qint64 foto = 0;
    QString farbtext;
    QStringList fehler;
};

// Compares what the writer writes with the page's text, without holding the writer's output.
class vergleich : public QIODevice
{
public:
    explicit vergleich(const QByteArray &s) : soll(s) { open(QIODevice::WriteOnly); }
    qint64 abweichung = -1; // first byte that differs

    qint64 ende() const { return abweichung >= 0 ? abweichung : (stelle == soll.size() ? -1 : stelle); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *daten, qint64 n) override
    {
        if (abweichung < 0) {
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

class leser
{
public:
    leser(QIODevice &quelle, const QString &n) : q(quelle), name(n) {}

    geleseneseite lesen();

private:
    void zeileLesen();
    bool tonzeile(QByteArrayView kopf);
    bool fotozeile(QByteArrayView kopf);
    void textzeile(QByteArrayView text);
    void lageLesen(zeiger &z, qint64 i, bool waagrecht);
    void zeileAbschliessen(qint64 hoechstens = datenzeilenGrenze);
    void zusammensetzen();
    void pruefen();
    QString meldung() const;

    fototeile &foto(qint64 k) { return teil(fotos, k, verworfenesFoto); }
    punktteile &punkt(qint64 i) { return teil(punkte, i, verworfenerPunkt); }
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

    zeilenquelle q;
    QString name;
    geleseneseite s;
    std::map<qint64, fototeile> fotos;
    std::map<qint64, punktteile> punkte;
    fototeile verworfenesFoto;
    punktteile verworfenerPunkt;
    QStringList allgemein;
    QByteArray geruest; // the page without its data, to compare with what the writer writes
    qint64 fremd = 0;
    int zeile = 0;
    std::optional<qint64> farbpunkt;
    bool schluss = false; // the closing tag has been read with its line end
    bool zuViele = false;
    bool ueberlang = false;
    bool endeGelesen = false; // the line just passed had its line end
};

geleseneseite leser::lesen()
{
    const QByteArray &laengster = anfangCrlf();
    const std::optional<zeilenende> e = erkennen(q.roh(laengster.size()));
    if (!e) {
        s.meldung = q.lesefehler().isEmpty()
                        ? QStringLiteral("„%1“ ist keine Feedback-Seite von Klangmal. Öffnen lassen sich nur Seiten, die Klangmal gespeichert hat.").arg(name)
                        : QStringLiteral("„%1“ lässt sich nicht lesen (%2).").arg(name, q.lesefehler());
        return std::move(s);
    }
    s.istSeite = true;
    s.ende = *e;
    bool angehalten = false;
    while (!q.amEnde()) {
        if (ueberlang || fremd > fremdGrenze || geruest.size() > geruestGrenze || zuViele) {
            melden(allgemein, zuViele ? QStringLiteral("Nach Zeile %1 stehen mehr als %2 Fotos oder Punkte in der Datei; der Rest wurde nicht gelesen.").arg(zeile).arg(teilGrenze)
                                      : QStringLiteral("Nach Zeile %1 gehört der Inhalt nicht mehr zur Seite; der Rest der Datei wurde nicht gelesen.").arg(zeile),
                   20);
            angehalten = true;
            break;
        }
        zeileLesen();
    }
    if (!q.lesefehler().isEmpty())
        allgemein << QStringLiteral("Beim Lesen trat ein Fehler auf (%1).").arg(q.lesefehler());
    else if (!schluss && !angehalten)
        allgemein.prepend(QStringLiteral("Die Seite bricht vor ihrem Ende ab."));
    zusammensetzen();
    s.probleme = allgemein + s.probleme;
    if (s.probleme.isEmpty())
        pruefen();
    s.meldung = meldung();
    geruest = QByteArray();
    return std::move(s);
}

void leser::zeileLesen()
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
        melden(allgemein, QStringLiteral("Zeile %1 ist länger als jede, die Klangmal schreibt, und wurde übergangen.").arg(zeile), 20);
        geruest += "\0\n"; // never equal to the writer's text
        return;
    }
    textzeile(text);
    geruest += text;
    const bool schlusszeile = text == "</html>";
    q.verbrauchen(text.size());
    zeileAbschliessen();
    schluss = schluss || (schlusszeile && endeGelesen);
}

// Passes the line end; whatever the line still holds is not the page's.
void leser::zeileAbschliessen(qint64 hoechstens)
{
    qint64 rest = 0;
    const zeilenquelle::ende e = q.zeileBeenden(&rest, hoechstens);
    if (rest > 0)
        geruest += '\0';
    if (e == zeilenquelle::ende::lf)
        geruest += '\n';
    else if (e == zeilenquelle::ende::crlf)
        geruest += "\r\n";
    endeGelesen = e == zeilenquelle::ende::lf || e == zeilenquelle::ende::crlf;
    ueberlang = ueberlang || e == zeilenquelle::ende::abgebrochen;
}

// <audio id="i" onended = "si = 1; anpassen();" src="data:audio/mp3;base64,…"></audio>
bool leser::tonzeile(QByteArrayView kopf)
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
        geruest += kopf.first(z.i);
        q.verbrauchen(z.i);
        zeileAbschliessen();
        return true;
    }
    geruest += kopf.first(z.i);
    q.verbrauchen(z.i);

    QByteArray mp3;
    base64::leser b(mp3, doppelt ? 0 : tonGrenze);
    q.durchreichen([&](const char *d, qsizetype n) { return b.nehmen(d, n); });
    const base64::leser::ergebnis e = b.beenden();
    bool ganz = false;
    const QByteArrayView schlussteil = q.vorschau(64, &ganz);
    const bool abgeschlossen = ganz && schlussteil == "\"></audio>";
    if (abgeschlossen) {
        geruest += schlussteil;
        q.verbrauchen(schlussteil.size());
    }
    zeileAbschliessen();
    if (doppelt)
        return true;
    const QString fehler = datenfehler(e, abgeschlossen, QStringLiteral("die Aufnahme"), tonGrenze);
    if (!fehler.isEmpty())
        melden(p.fehler, fehler);
    else if (!istMp3(mp3))
        melden(p.fehler, QStringLiteral("seine Aufnahme ist kein MP3"));
    else {
        p.ton = true;
        p.mp3 = std::move(mp3);
    }
    return true;
}

// foto[k].src = "data:image/…;base64,…"
bool leser::fotozeile(QByteArrayView kopf)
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
        geruest += kopf.first(z.i);
        q.verbrauchen(z.i);
        zeileAbschliessen();
        return true;
    }
    const QByteArray typ = kopf.sliced(typAnfang, typEnde - typAnfang).toByteArray();
    const qsizetype datenAnfang = typEnde + 8;
    geruest += kopf.first(datenAnfang);
    q.verbrauchen(datenAnfang);

    QByteArray bytes;
    base64::leser b(bytes, doppelt ? 0 : fotoGrenze);
    q.durchreichen([&](const char *d, qsizetype n) { return b.nehmen(d, n); });
    const base64::leser::ergebnis e = b.beenden();
    bool ganz = false;
    const QByteArrayView schlussteil = q.vorschau(64, &ganz);
    const bool abgeschlossen = ganz && schlussteil == "\"";
    if (abgeschlossen) {
        geruest += schlussteil;
        q.verbrauchen(schlussteil.size());
    }
    zeileAbschliessen();
    if (doppelt)
        return true;
    const QString fehler = datenfehler(e, abgeschlossen, QStringLiteral("das Bild"), fotoGrenze);
    if (!fehler.isEmpty()) {
        melden(f.fehler, fehler);
        return true;
    }
    f.daten = true;
    f.medientyp = typ;
    f.bytes = std::move(bytes);
    return true;
}

void leser::lageLesen(zeiger &z, qint64 i, bool waagrecht)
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
    // Points are placed left of the display width and within the height of their photo with its gap row.
    const bool innen = waagrecht ? *wert > -1000 && *wert < 1 : *wert >= 0 && *wert <= 1;
    if (!innen) {
        melden(p.fehler, QStringLiteral("seine %1 Lage %2 liegt außerhalb des Fotos").arg(welche, zitat(text)));
        return;
    }
    if (waagrecht) {
        p.h = true;
        p.hwert = *wert;
        p.htext = text.toByteArray();
    } else {
        p.v = true;
        p.vwert = *wert;
        p.vtext = text.toByteArray();
        p.foto = k;
    }
}

// The lines without data that carry a photo's size, a point's place or its colour.
void leser::textzeile(QByteArrayView text)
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
            p.farbtext = QString::fromLatin1(farbe);
        }
    }
}

// Keeps the photos and points that are whole, numbered without gaps, and says what the others lack.
void leser::zusammensetzen()
{
    const auto luecken = [&](const auto &teile, const QString &einzeln, const QString &mehrere) {
        qint64 erwartet = 0;
        for (const auto &[k, t] : teile) {
            Q_UNUSED(t);
            if (k == erwartet + 1)
                s.probleme << QStringLiteral("%1 %2 fehlt.").arg(einzeln).arg(erwartet + 1);
            else if (k > erwartet)
                s.probleme << QStringLiteral("%1 %2 bis %3 fehlen.").arg(mehrere).arg(erwartet + 1).arg(k);
            erwartet = k + 1;
        }
    };
    luecken(fotos, QStringLiteral("Foto"), QStringLiteral("Fotos"));

    std::map<qint64, int> nummer; // photo number in the page -> in the result
    for (auto &[k, f] : fotos) {
        if (f.fehler.isEmpty() && !f.daten)
            f.fehler << QStringLiteral("seine Bilddaten fehlen");
        if (f.fehler.isEmpty() && !f.groesse)
            f.fehler << QStringLiteral("seine Größe fehlt");
        if (f.fehler.isEmpty()) {
            const bildbibliothek::kopf kopf = bildbibliothek::kopfLesen(f.bytes);
            if (!kopf.groesse.isValid()) {
                f.fehler << QStringLiteral("seine Bilddaten sind kein lesbares Bild");
            } else if (kopf.groesse != f.pixel) {
                s.probleme << QStringLiteral("Foto %1: Die Seite nennt die Größe %2 × %3, das Bild ist %4 × %5 groß; es gilt die des Bildes.")
                                  .arg(k + 1).arg(f.pixel.width()).arg(f.pixel.height()).arg(kopf.groesse.width()).arg(kopf.groesse.height());
                f.pixel = kopf.groesse;
            }
        }
        if (!f.fehler.isEmpty()) {
            s.probleme << QStringLiteral("Foto %1 ist unbrauchbar: %2.").arg(k + 1).arg(f.fehler.join(QStringLiteral("; ")));
            continue;
        }
        nummer[k] = int(s.fotos.size());
        s.fotos.push_back({std::move(f.medientyp), f.pixel, std::move(f.bytes)});
        f.bytes = QByteArray();
    }

    luecken(punkte, QStringLiteral("Punkt"), QStringLiteral("Punkte"));
    for (auto &[i, p] : punkte) {
        if (p.fehler.isEmpty()) {
            if (!p.ton)
                p.fehler << QStringLiteral("seine Aufnahme fehlt");
            if (!p.h || !p.v)
                p.fehler << QStringLiteral("seine Lage fehlt");
            if (!p.farbe)
                p.fehler << QStringLiteral("seine Farbe fehlt");
        }
        if (p.fehler.isEmpty() && !nummer.contains(p.foto))
            p.fehler << (fotos.contains(p.foto) ? QStringLiteral("sein Foto %1 ist unbrauchbar") : QStringLiteral("sein Foto %1 fehlt")).arg(p.foto + 1);
        if (!p.fehler.isEmpty()) {
            s.probleme << QStringLiteral("Punkt %1 ist unbrauchbar: %2.").arg(i + 1).arg(p.fehler.join(QStringLiteral("; ")));
            continue;
        }
        s.punkte.push_back({nummer[p.foto], std::move(p.htext), std::move(p.vtext), p.hwert, p.vwert, p.farbtext, std::move(p.mp3)});
    }
    if (s.fotos.empty() && allgemein.isEmpty() && s.probleme.isEmpty())
        s.probleme << QStringLiteral("Die Seite enthält kein Foto.");
}

// Every photo and point is whole: the rest of the page must be exactly what the writer writes
// for them. Anything else (lines added, moved or changed) is named, and left unused.
void leser::pruefen()
{
    std::vector<seitenfoto> f = seitenfotos(s, name);
    for (seitenfoto &b : f)
        b.bytes = QByteArray();
    std::vector<seitenpunkt> p;
    const auto leer = std::make_shared<const QByteArray>("data:audio/mp3;base64,");
    for (const gelesenerpunkt &g : s.punkte)
        p.push_back({g.fotonummer, g.horizontal, g.vertikal, g.farbe, leer, g.horizontaltext, g.vertikaltext});
    vergleich v(geruest);
    const seitenergebnis e = seiteSchreiben(v, f, p, s.ende);
    const qint64 ab = e.ok ? v.ende() : 0;
    if (ab < 0)
        return;
    const qint64 zeilennummer = QByteArrayView(geruest).first(std::min<qint64>(ab, geruest.size())).count('\n') + 1;
    s.probleme << QStringLiteral("Ab Zeile %1 weicht die Seite von dem ab, was Klangmal schreibt; was dort anders ist, bleibt unbeachtet.")
                      .arg(zeilennummer);
}

QString leser::meldung() const
{
    if (s.probleme.isEmpty())
        return {};
    QStringList gezeigt = s.probleme.mid(0, gezeigteProbleme);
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
    return QStringLiteral("„%1“ ist beschädigt. %2 %3").arg(name, gezeigt.join(u' '), rest);
}

} // namespace

bool istSeitenanfang(QByteArrayView anfang)
{
    return erkennen(anfang).has_value();
}

bool seiteErkennen(const QString &pfad)
{
    QFile datei(pfad);
    if (!QFileInfo(pfad).isFile() || !datei.open(QIODevice::ReadOnly))
        return false;
    return istSeitenanfang(datei.read(anfangCrlf().size()));
}

geleseneseite seiteLesen(QIODevice &quelle, const QString &name)
{
    return leser(quelle, name).lesen();
}

geleseneseite seiteLesen(const QString &pfad)
{
    const QFileInfo info(pfad);
    const QString name = info.fileName();
    geleseneseite s;
    if (!info.exists())
        s.meldung = QStringLiteral("„%1“ gibt es nicht.").arg(name);
    else if (info.isDir())
        s.meldung = QStringLiteral("„%1“ ist ein Ordner, keine Feedback-Seite.").arg(name);
    else if (!info.isFile()) // a device or a pipe could be read without end
        s.meldung = QStringLiteral("„%1“ ist keine gewöhnliche Datei.").arg(name);
    if (!s.meldung.isEmpty())
        return s;
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        s.meldung = QStringLiteral("„%1“ lässt sich nicht lesen (%2).").arg(name, datei.errorString());
        return s;
    }
    return seiteLesen(datei, name);
}

std::vector<seitenfoto> seitenfotos(const geleseneseite &s, const QString &name)
{
    std::vector<seitenfoto> fotos;
    fotos.reserve(s.fotos.size());
    for (std::size_t k = 0; k < s.fotos.size(); ++k) {
        const gelesenesfoto &g = s.fotos[k];
        // Embedded as it was: the page held it in a format the browser draws.
        fotos.push_back({QStringLiteral("%1, Foto %2").arg(name).arg(k + 1), g.medientyp, g.pixel, g.bytes, false});
    }
    return fotos;
}

std::vector<seitenpunkt> seitenpunkte(const geleseneseite &s)
{
    std::vector<seitenpunkt> punkte;
    punkte.reserve(s.punkte.size());
    for (const gelesenerpunkt &g : s.punkte)
        punkte.push_back({g.fotonummer, g.horizontal, g.vertikal, g.farbe,
                          std::make_shared<const QByteArray>(mp3DataUrl(g.mp3)), g.horizontaltext,
                          g.vertikaltext});
    return punkte;
}
