/*
 * Encodes bytes as Base64 text through a table of character pairs built at compile time. The
 * device version of schreiben wraps its device in a callback and calls the general one, which cuts
 * the data into pieces and runs kodieren on each into one reused buffer. Only the last piece may
 * have a length not divisible by 3, because padding in the middle would break the joined text.
 */
#include "seite/base64.h"

#include "seite/geraet.h"

#include <QIODevice>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace seite {

namespace base64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters per 12 input bits: half as many table look-ups as one per 6 bits.
struct paare
{
    // The pair for value w stands at 2w and 2w + 1: 65 splits into 1 and 1, "BB".
    std::array<char, 2 * 4096> zeichen{};
    constexpr paare()
    {
        for (int i = 0; i < 4096; ++i) {
            zeichen[std::size_t(2 * i)] = alphabet[i >> 6];
            zeichen[std::size_t(2 * i + 1)] = alphabet[i & 63];
        }
    }
};
constexpr paare tabelle;

} // namespace

void kodieren(const char *ein, std::size_t n, char *aus)
{
    const auto *e = reinterpret_cast<const unsigned char *>(ein);
    const char *t = tabelle.zeichen.data();
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        // Three bytes make two 12-bit indices: "Man" is 0x4d616e, split into 0x4d6 and 0x16e,
        // giving "TW" and "Fu".
        const std::uint32_t w = std::uint32_t(e[i]) << 16 | std::uint32_t(e[i + 1]) << 8 | e[i + 2];
        std::memcpy(aus, t + 2 * (w >> 12), 2);
        std::memcpy(aus + 2, t + 2 * (w & 0xfff), 2);
        aus += 4;
    }
    const std::size_t rest = n - i;
    if (rest == 0)
        return;
    // Absent bytes count as zero bits: a lone "M" becomes "TQ==".
    const std::uint32_t w = std::uint32_t(e[i]) << 16 | (rest == 2 ? std::uint32_t(e[i + 1]) << 8 : 0);
    aus[0] = alphabet[w >> 18];
    aus[1] = alphabet[(w >> 12) & 63];
    aus[2] = rest == 2 ? alphabet[(w >> 6) & 63] : '=';
    aus[3] = '=';
}

bool schreiben(QByteArrayView daten, const std::function<bool(QByteArrayView)> &ziel, std::size_t stueck)
{
    // A size such as 100 would put "=" after each full piece, so an unfit one falls back to the
    // default.
    if (stueck == 0 || stueck % 3 != 0)
        stueck = 3 * 65536;
    const std::size_t gesamt = std::size_t(daten.size());
    // Short input needs no full-size buffer: 10 bytes take 16 characters.
    const std::size_t puffergroesse = laenge(std::min(stueck, gesamt));
    if (puffergroesse == 0)
        return true;
    const std::unique_ptr<char[]> puffer(new char[puffergroesse]);
    for (std::size_t von = 0; von < gesamt; von += stueck) {
        const std::size_t n = std::min(stueck, gesamt - von);
        kodieren(daten.data() + von, n, puffer.get());
        // The next piece overwrites this buffer, so `ziel` must use or copy the text before it
        // returns.
        if (!ziel(QByteArrayView(puffer.get(), qsizetype(laenge(n)))))
            return false;
    }
    return true;
}

bool schreiben(QIODevice &ziel, QByteArrayView daten, std::size_t stueck)
{
    return schreiben(daten, [&](QByteArrayView text) { return ganzSchreiben(ziel, text.data(), text.size()); }, stueck);
}

} // namespace base64

} // namespace seite
