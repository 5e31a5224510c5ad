#include "basis/mp3rahmen.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace basis {

namespace {

std::uint8_t byteAn(QByteArrayView b, qsizetype i)
{
    return static_cast<std::uint8_t>(b[i]);
}

// The header of an MPEG audio frame at `i`: the sync bits, then a version, a layer, a bit rate and
// a sample rate that exist. Free format (bit rate index 0) is a header too, but its frames have no
// length that the header tells.
struct rahmenkopf
{
    int version = 0;     // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
    int schicht = 0;     // 1, 2 or 3
    int bitrate = 0;     // bit/s; 0: free format
    int abtastrate = 0;  // Hz
    int polster = 0;
    bool mono = false;

    bool mpeg1() const { return version == 3; }
    int proben() const { return schicht == 1 ? 384 : schicht == 3 && !mpeg1() ? 576 : 1152; } // per channel
    // Bytes, header included; 0 for free format.
    int laenge() const
    {
        if (schicht == 1)
            return (12 * bitrate / abtastrate + polster) * 4;
        return proben() / 8 * bitrate / abtastrate + polster;
    }
};

std::optional<rahmenkopf> kopfLesen(QByteArrayView b, qsizetype i)
{
    if (i < 0 || i + 4 > b.size())
        return std::nullopt;
    const auto u = [&](qsizetype k) { return byteAn(b, i + k); };
    if (u(0) != 0xff || (u(1) & 0xe0) != 0xe0)
        return std::nullopt;
    const int version = (u(1) >> 3) & 3;
    const int schicht = 4 - ((u(1) >> 1) & 3); // 4 is reserved
    const int ratenindex = u(2) >> 4;
    const int frequenzindex = (u(2) >> 2) & 3;
    if (version == 1 || schicht == 4 || ratenindex == 15 || frequenzindex == 3)
        return std::nullopt;
    static constexpr std::array<std::array<int, 15>, 5> raten{{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG 1, layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG 1, layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG 1, layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG 2 and 2.5, layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG 2 and 2.5, layers II and III
    }};
    static constexpr std::array<int, 3> frequenzen{44100, 48000, 32000};
    rahmenkopf k;
    k.version = version;
    k.schicht = schicht;
    k.mono = (u(3) >> 6) == 3;
    k.polster = (u(2) >> 1) & 1;
    k.abtastrate = frequenzen[std::size_t(frequenzindex)] >> (k.mpeg1() ? 0 : version == 2 ? 1 : 2);
    const int tabelle = k.mpeg1() ? schicht - 1 : (schicht == 1 ? 3 : 4);
    k.bitrate = raten[std::size_t(tabelle)][std::size_t(ratenindex)] * 1000;
    return k;
}

// Where the MPEG frames begin: past the ID3v2 tags at the start. Empty when a tag's size is no
// size (a bit of its four seven-bit bytes set that must not be).
std::optional<qsizetype> id3Ueberspringen(QByteArrayView b)
{
    qsizetype i = 0;
    while (b.size() - i >= 10 && b.sliced(i, 3) == "ID3") {
        const std::uint8_t g[4] = {byteAn(b, i + 6), byteAn(b, i + 7), byteAn(b, i + 8), byteAn(b, i + 9)};
        if ((g[0] | g[1] | g[2] | g[3]) & 0x80)
            return std::nullopt;
        const qsizetype groesse = (qsizetype(g[0]) << 21) | (g[1] << 14) | (g[2] << 7) | g[3];
        const bool fuss = byteAn(b, i + 5) & 0x10;
        i += 10 + groesse + (fuss ? 10 : 0);
    }
    return i;
}

struct beschreibung
{
    bool da = false;     // the frame describes the file and holds no sound
    int ausgelassen = 0; // the encoder's delay and padding, in samples
};

// The Xing or Info frame an encoder writes first, with LAME's delay and padding after it.
beschreibung beschreibungLesen(QByteArrayView b, qsizetype i, const rahmenkopf &r)
{
    beschreibung d;
    const qsizetype seiteninfo = r.mpeg1() ? (r.mono ? 17 : 32) : (r.mono ? 9 : 17);
    const qsizetype ende = i + std::min<qsizetype>(r.laenge(), b.size() - i);
    qsizetype k = i + 4 + seiteninfo;
    if (k + 8 > ende)
        return d;
    const QByteArrayView marke = b.sliced(k, 4);
    if (marke != "Xing" && marke != "Info")
        return d;
    d.da = true;
    const int schalter = byteAn(b, k + 7);
    k += 8;
    k += (schalter & 1 ? 4 : 0) + (schalter & 2 ? 4 : 0) + (schalter & 4 ? 100 : 0) + (schalter & 8 ? 4 : 0);
    // LAME's extension: a 9-character encoder name ("LAME3.100", "Lavc59.37"), then 12 bytes
    // before delay and padding.
    if (k + 24 > ende)
        return d;
    for (qsizetype n = k; n < k + 4; ++n)
        if (byteAn(b, n) < 0x20 || byteAn(b, n) > 0x7e)
            return d;
    const int verzoegerung = (byteAn(b, k + 21) << 4) | (byteAn(b, k + 22) >> 4);
    const int auffuellung = ((byteAn(b, k + 22) & 0x0f) << 8) | byteAn(b, k + 23);
    d.ausgelassen = verzoegerung + auffuellung;
    return d;
}

} // namespace

bool beginntWieMp3(QByteArrayView mp3)
{
    return mp3.startsWith("ID3") || kopfLesen(mp3, 0);
}

bool istMp3(QByteArrayView mp3)
{
    const std::optional<qsizetype> anfang = id3Ueberspringen(mp3);
    if (!anfang)
        return false;
    const qsizetype n = mp3.size();
    qsizetype i = *anfang;
    int rahmen = 0;
    std::optional<rahmenkopf> erster;
    while (i < n) {
        if (rahmen > 0 && n - i == 128 && mp3.sliced(i, 3) == "TAG")
            return true; // ID3v1
        const std::optional<rahmenkopf> k = kopfLesen(mp3, i);
        if (!k || k->schicht != 3 || k->bitrate == 0)
            return false;
        if (erster && (k->version != erster->version || k->abtastrate != erster->abtastrate))
            return false;
        const int laenge = k->laenge();
        if (laenge < 4 || laenge > n - i)
            return false;
        erster = k;
        i += laenge;
        ++rahmen;
    }
    return rahmen > 0 && i == n;
}

std::optional<double> mp3Sekunden(QByteArrayView mp3)
{
    qsizetype i = id3Ueberspringen(mp3).value_or(mp3.size());
    double sekunden = 0;
    bool gefunden = false;
    bool erster = true;
    int ausgelassen = 0;
    int rate = 0;
    while (const std::optional<rahmenkopf> r = kopfLesen(mp3, i)) {
        if (r->bitrate == 0)
            break; // free format: its frames cannot be walked
        if (i + r->laenge() > mp3.size())
            break; // a frame cut off is not played whole
        const beschreibung d = erster ? beschreibungLesen(mp3, i, *r) : beschreibung();
        erster = false;
        if (d.da) {
            ausgelassen = d.ausgelassen;
        } else {
            sekunden += double(r->proben()) / r->abtastrate;
            rate = r->abtastrate;
            gefunden = true;
        }
        i += r->laenge();
    }
    if (!gefunden)
        return std::nullopt;
    return std::max(0.0, sekunden - double(ausgelassen) / rate);
}

} // namespace basis
