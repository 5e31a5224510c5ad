/*
 * Turns Base64 text that arrives in pieces into bytes at the end of the caller's buffer. `nehmen`
 * first completes a group left over from the previous piece, then decodes whole groups of four in
 * a fast loop and leaves what remains to `zeichenNehmen`, which also handles padding. Both paths
 * get their space from `platz`, where the limit is kept. `beenden` comes last and judges the state
 * the pieces have left behind.
 */
#include "seite/base64lesen.h"

#include <algorithm>
#include <array>

namespace seite {

namespace base64 {

namespace {

// Bit 31 is clear in every valid value (0 to 63), so ORing table entries shows with one test
// whether any of them is invalid.
constexpr std::uint32_t ungueltig = 0x80000000u;

struct werte
{
    std::array<std::uint32_t, 256> wert{};
    constexpr werte()
    {
        constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (auto &w : wert)
            w = ungueltig;
        for (std::uint32_t i = 0; i < 64; ++i)
            wert[static_cast<unsigned char>(alphabet[i])] = i;
    }
};
constexpr werte tabelle;

} // namespace

leser::leser(QByteArray &z, qint64 g) : ziel(z), grenze(g) {}

char *leser::platz(qsizetype n)
{
    if (zuGross)
        return nullptr;
    // The limit counts the whole buffer, including bytes it held before the reader. Once it is
    // passed the flag stays set, and later calls of `nehmen` take nothing.
    if (ziel.size() + n > grenze) {
        zuGross = true;
        ziel = QByteArray();
        return nullptr;
    }
    const qsizetype alt = ziel.size();
    if (ziel.capacity() < alt + n)
        // Doubling: large buffers are moved by the allocator's page remapping, not copied.
        ziel.reserve(std::max<qsizetype>({alt + n, 2 * ziel.capacity(), 64 * 1024}));
    ziel.resize(alt + n);
    return ziel.data() + alt;
}

void leser::ausgeben(const unsigned char *bytes, int n)
{
    if (char *p = platz(n))
        std::copy(bytes, bytes + n, p);
}

bool leser::zeichenNehmen(unsigned char c)
{
    if (fertig)
        return false;
    if (c == '=') {
        // Padding may fill the third and fourth place of the last group only.
        if (restzahl < 2)
            return false;
        ++polster;
        if (++restzahl < 4)
            return true;
        // With two "=" `rest[2]` may still hold a value from an earlier group, so it is left out.
        // "QQ==" gives 16 and 16, w = 0x410000: byte 0x41, low 16 bits zero. "QR==" gives
        // 0x411000: the same byte, but with a bit left over, hence `unsauber`.
        const std::uint32_t w = rest[0] << 18 | rest[1] << 12 | (polster == 1 ? rest[2] << 6 : 0);
        const unsigned char b[2] = {static_cast<unsigned char>(w >> 16), static_cast<unsigned char>(w >> 8)};
        unsauber = (w & (polster == 2 ? 0xffffu : 0xffu)) != 0;
        ausgeben(b, polster == 2 ? 1 : 2);
        restzahl = 0;
        fertig = true;
        return true;
    }
    const std::uint32_t v = tabelle.wert[c];
    if (v & ungueltig || polster > 0)
        return false;
    rest[restzahl++] = v;
    if (restzahl == 4) {
        const std::uint32_t w = rest[0] << 18 | rest[1] << 12 | rest[2] << 6 | rest[3];
        const unsigned char b[3] = {static_cast<unsigned char>(w >> 16), static_cast<unsigned char>(w >> 8),
                                    static_cast<unsigned char>(w)};
        ausgeben(b, 3);
        restzahl = 0;
    }
    return true;
}

qsizetype leser::nehmen(const char *text, qsizetype n)
{
    if (zuGross)
        return 0;
    const auto *t = reinterpret_cast<const unsigned char *>(text);
    qsizetype i = 0;
    while (restzahl > 0 && i < n) {
        if (!zeichenNehmen(t[i])) {
            genommen += i;
            return i;
        }
        ++i;
    }
    if (!fertig && polster == 0) {
        // Whole groups straight into the buffer; the first one with a byte outside the alphabet
        // (the closing quote, or padding) ends the fast part.
        const qsizetype gruppen = (n - i) / 4;
        char *aus = gruppen > 0 ? platz(gruppen * 3) : nullptr;
        char *const anfang = aus;
        const std::uint32_t *w = tabelle.wert.data();
        for (qsizetype g = 0; g < gruppen; ++g, i += 4) {
            const std::uint32_t a = w[t[i]], b = w[t[i + 1]], c = w[t[i + 2]], d = w[t[i + 3]];
            if ((a | b | c | d) & ungueltig)
                break;
            if (aus) {
                const std::uint32_t x = a << 18 | b << 12 | c << 6 | d;
                aus[0] = char(x >> 16);
                aus[1] = char(x >> 8);
                aus[2] = char(x);
                aus += 3;
            }
        }
        // Gives back the space of groups that were not decoded: 10 groups ask for 30 bytes, a stop
        // after 7 has written 21, so 9 go.
        if (anfang)
            ziel.resize(ziel.size() - (gruppen * 3 - (aus - anfang)));
    }
    while (i < n && zeichenNehmen(t[i]))
        ++i;
    genommen += i;
    return i;
}

leser::ergebnis leser::beenden()
{
    // The first case that applies wins: "QUI" without padding leaves `restzahl` at 3 and is
    // `unvollstaendig`. Any result but `gut` empties the whole buffer.
    ergebnis e = ergebnis::gut;
    if (zuGross)
        e = ergebnis::zuGross;
    else if (genommen == 0)
        e = ergebnis::leer;
    else if (restzahl != 0)
        e = ergebnis::unvollstaendig;
    else if (unsauber)
        e = ergebnis::unsauber;
    if (e == ergebnis::gut)
        ziel.squeeze();
    else
        ziel = QByteArray();
    return e;
}

} // namespace base64

} // namespace seite
