#include "seite/empfaengerteil.h"

#include "basis/mp3rahmen.h"
#include "basis/pruefsumme.h"

#include "empfaengerdateien.h"

#include <array>
#include <cmath>

namespace seite {

namespace {

// Appends lines with the page's line ends; a text of several lines is split at '\n'.
class zeilen
{
public:
    explicit zeilen(zeilenende ende) : nl(ende == zeilenende::crlf ? "\r\n" : "\n") {}

    void operator()(QByteArrayView text)
    {
        for (const QByteArrayView zeile : QByteArray::fromRawData(text.data(), text.size()).split('\n')) {
            t += zeile;
            t += nl;
        }
    }
    QByteArray ergebnis() const { return t; }

private:
    QByteArray nl;
    QByteArray t;
};

// The block's first line names its version. A page keeps the block of the Klangmal that wrote
// it; the reader knows every earlier one (fruehere below) and a save writes this one.
constexpr int fassung = 3;
constexpr QByteArrayView markierung = "<!-- Klangmal: Bedienung mit Tastatur, Bildschirmleser und Touch";

// The lines that differ from page to page: each point's photo, colour and length.
constexpr std::array<QByteArrayView, 3> datenanfaenge = {"var kmFoto = ", "var kmFarbe = ", "var kmDauer = "};

// The blocks earlier versions wrote, known by the checksum of their lines with LF ends, each data
// line cut to its beginning. A version's block is never changed once it is out: a new one gets
// the next number, and the one before it a line here.
struct fruehererblock
{
    int fassung;
    quint64 summe;
};
constexpr fruehererblock fruehere[] = {{1, 0x89864804d216535cull}, {2, 0xdfa3392f4bd2fc90ull}};

// The version the first line of a block names (the first one named none); 0 when it is no such line.
int fassungVon(QByteArrayView zeile)
{
    if (!zeile.startsWith(markierung))
        return 0;
    QByteArrayView rest = zeile.sliced(markierung.size());
    if (rest == " -->")
        return 1;
    if (!rest.startsWith(", Fassung ") || !rest.endsWith(" -->"))
        return 0;
    rest = rest.sliced(10).chopped(4);
    if (rest.isEmpty() || rest.size() > 6 || rest[0] == '0')
        return 0;
    int n = 0;
    for (const char c : rest) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 2 ? n : 0;
}

std::optional<QByteArrayView> datenanfang(QByteArrayView zeile)
{
    for (const QByteArrayView a : datenanfaenge)
        if (zeile.startsWith(a))
            return a;
    return std::nullopt;
}

// The viewport: a phone lays the page out at its own width instead of a desktop's and zooming
// out, so the text and the controls keep their size.
void anfang(zeilen &z)
{
    z(QByteArray(markierung.toByteArray() + ", Fassung " + QByteArray::number(fassung) + " -->"));
    z("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
}

// The files of empfaenger/ as the build embeds them, each ending with a line end.
void datei(zeilen &z, QByteArrayView text)
{
    z(text.endsWith('\n') ? text.chopped(1) : text);
}

void stil(zeilen &z)
{
    z("<style>");
    datei(z, empfaengerdateien::stil);
    z("</style>");
}

// The bar at the bottom of the window, the overview above it (closed until asked for), and the
// layer that holds one button per point; their contents are made by the script.
void bedienung(zeilen &z)
{
    datei(z, empfaengerdateien::bedienung);
}

// What the page's own script does not hold in a usable form: each point's photo, colour and length.
void punktdaten(zeilen &z, const std::vector<seitenpunkt> &punkte)
{
    QByteArray foto = "var kmFoto = [";
    QByteArray farbe = "var kmFarbe = \"";
    QByteArray dauer = "var kmDauer = [";
    for (std::size_t i = 0; i < punkte.size(); ++i) {
        const seitenpunkt &p = punkte[i];
        const QByteArray komma = i ? "," : "";
        foto += komma + QByteArray::number(p.fotonummer);
        farbe += p.farbe == QLatin1String("#a00000") ? 'r' : p.farbe == QLatin1String("#00a000") ? 'g' : 'x';
        dauer += komma + QByteArray::number(p.dauer ? *p.dauer : empfaengerSekunden(p.mp3));
    }
    z("<script>");
    z(QByteArray(foto + "];"));
    z(QByteArray(farbe + "\";"));
    z(QByteArray(dauer + "];"));
}

// The drawing at device pixels (zeichnen.js), then the controls and how they play the points
// (empfaenger.js), after the data lines in the same script element.
void skript(zeilen &z)
{
    datei(z, empfaengerdateien::zeichnen);
    datei(z, empfaengerdateien::skript);
    z("</script>");
}

} // namespace

qsizetype empfaengerteilAnfang(QByteArrayView text)
{
    for (qsizetype von = 0;;) {
        const qsizetype i = text.indexOf(markierung, von);
        if (i <= 0 || text[i - 1] == '\n')
            return i;
        von = i + 1;
    }
}

qsizetype empfaengerteilAbweichung(QByteArrayView block, const std::vector<seitenpunkt> &punkte, zeilenende ende)
{
    const QByteArrayView nl = ende == zeilenende::crlf ? "\r\n" : "\n";
    zeilen z(zeilenende::lf);
    punktdaten(z, punkte);
    QByteArrayList daten = z.ergebnis().split('\n'); // "<script>", the data lines, ""
    daten = daten.mid(1, qsizetype(datenanfaenge.size()));

    basis::pruefsumme summe;
    int fassungDesBlocks = 0;
    qsizetype gesehen = 0;
    for (qsizetype i = 0; i < block.size();) {
        const qsizetype schluss = block.indexOf('\n', i);
        if (schluss < 0 || !block.first(schluss + 1).endsWith(nl))
            return i;
        const QByteArrayView zeile = block.sliced(i, schluss + 1 - nl.size() - i);
        if (i == 0 && (fassungDesBlocks = fassungVon(zeile)) == 0)
            return 0;
        if (const std::optional<QByteArrayView> anfang = datenanfang(zeile)) {
            if (gesehen == daten.size() || zeile != daten[gesehen])
                return i;
            ++gesehen;
            summe.hinzu(*anfang);
        } else {
            summe.hinzu(zeile);
        }
        summe.hinzu("\n");
        i = schluss + 1;
    }
    if (gesehen != daten.size())
        return 0;
    if (fassungDesBlocks == fassung) {
        const QByteArray soll = empfaengerteil(punkte, ende);
        qsizetype k = 0;
        while (k < block.size() && k < soll.size() && block[k] == soll[k])
            ++k;
        return k == block.size() && k == soll.size() ? -1 : block.first(k).lastIndexOf('\n') + 1;
    }
    // A later Klangmal's block: nothing of it is used, and the next save writes this one.
    if (fassungDesBlocks > fassung)
        return -1;
    for (const fruehererblock &f : fruehere)
        if (f.fassung == fassungDesBlocks) {
            return f.summe == summe.wert() ? -1 : 0;
        }
    return 0;
}

int empfaengerSekunden(QByteArrayView mp3)
{
    const std::optional<double> s = basis::mp3Sekunden(mp3);
    if (!s)
        return -1;
    return *s > 0 ? std::max(1, int(std::lround(*s))) : 0;
}

QByteArray empfaengerteil(const std::vector<seitenpunkt> &punkte, zeilenende ende)
{
    zeilen z(ende);
    anfang(z);
    stil(z);
    bedienung(z);
    punktdaten(z, punkte);
    skript(z);
    z("");
    return z.ergebnis();
}

} // namespace seite
