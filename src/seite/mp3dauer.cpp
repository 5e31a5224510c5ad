#include "seite/mp3dauer.h"

#include <array>
#include <cstdint>

namespace {

struct rahmen
{
    int laenge = 0;     // bytes, header included
    int proben = 0;     // samples per channel
    int abtastrate = 0;
    bool mono = false;
    bool mpeg1 = false;
};

std::optional<rahmen> kopfLesen(QByteArrayView b, qsizetype i)
{
    if (i + 4 > b.size())
        return std::nullopt;
    const auto u = [&](qsizetype k) { return static_cast<std::uint8_t>(b[i + k]); };
    if (u(0) != 0xff || (u(1) & 0xe0) != 0xe0)
        return std::nullopt;
    const int version = (u(1) >> 3) & 3; // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
    const int schicht = 4 - ((u(1) >> 1) & 3); // 1, 2 or 3; 4 is reserved
    const int ratenindex = u(2) >> 4;
    const int frequenzindex = (u(2) >> 2) & 3;
    if (version == 1 || schicht == 4 || ratenindex == 0 || ratenindex == 15 || frequenzindex == 3)
        return std::nullopt; // reserved, or free format, whose frames cannot be walked
    static constexpr std::array<std::array<int, 15>, 5> raten{{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG 1, layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG 1, layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG 1, layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG 2 and 2.5, layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG 2 and 2.5, layers II and III
    }};
    static constexpr std::array<int, 3> frequenzen{44100, 48000, 32000};
    rahmen r;
    r.mpeg1 = version == 3;
    r.mono = (u(3) >> 6) == 3;
    r.abtastrate = frequenzen[std::size_t(frequenzindex)] >> (r.mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int tabelle = r.mpeg1 ? schicht - 1 : (schicht == 1 ? 3 : 4);
    const int bitrate = raten[std::size_t(tabelle)][std::size_t(ratenindex)] * 1000;
    const int polster = (u(2) >> 1) & 1;
    if (schicht == 1) {
        r.proben = 384;
        r.laenge = (12 * bitrate / r.abtastrate + polster) * 4;
    } else {
        r.proben = schicht == 3 && !r.mpeg1 ? 576 : 1152;
        r.laenge = r.proben / 8 * bitrate / r.abtastrate + polster;
    }
    return r;
}

// Past an ID3v2 tag at the start, if there is one.
qsizetype id3Ueberspringen(QByteArrayView b)
{
    if (b.size() < 10 || !b.startsWith("ID3"))
        return 0;
    qsizetype groesse = 0;
    for (int k = 6; k < 10; ++k)
        groesse = (groesse << 7) | (static_cast<std::uint8_t>(b[k]) & 0x7f);
    const bool fuss = static_cast<std::uint8_t>(b[5]) & 0x10;
    return 10 + groesse + (fuss ? 10 : 0);
}

struct beschreibung
{
    bool da = false;        // the frame describes the file and holds no sound
    int ausgelassen = 0;    // the encoder's delay and padding, in samples
};

// The Xing or Info frame an encoder writes first, with LAME's delay and padding after it.
beschreibung beschreibungLesen(QByteArrayView b, qsizetype i, const rahmen &r)
{
    beschreibung d;
    const qsizetype seiteninfo = r.mpeg1 ? (r.mono ? 17 : 32) : (r.mono ? 9 : 17);
    qsizetype k = i + 4 + seiteninfo;
    const QByteArrayView rahmenbytes = b.sliced(i, std::min<qsizetype>(r.laenge, b.size() - i));
    if (k + 8 > i + rahmenbytes.size())
        return d;
    const QByteArrayView marke = b.sliced(k, 4);
    if (marke != "Xing" && marke != "Info")
        return d;
    d.da = true;
    const auto u = [&](qsizetype p) { return static_cast<std::uint8_t>(b[p]); };
    const int schalter = u(k + 7);
    k += 8;
    k += (schalter & 1 ? 4 : 0) + (schalter & 2 ? 4 : 0) + (schalter & 4 ? 100 : 0) + (schalter & 8 ? 4 : 0);
    // LAME's extension: a 9-character encoder name ("LAME3.100", "Lavc59.37"), then 12 bytes
    // before delay and padding.
    if (k + 24 > i + rahmenbytes.size())
        return d;
    for (qsizetype n = k; n < k + 4; ++n)
        if (u(n) < 0x20 || u(n) > 0x7e)
            return d;
    const int verzoegerung = (u(k + 21) << 4) | (u(k + 22) >> 4);
    const int auffuellung = ((u(k + 22) & 0x0f) << 8) | u(k + 23);
    d.ausgelassen = verzoegerung + auffuellung;
    return d;
}

} // namespace

std::optional<double> mp3Sekunden(QByteArrayView mp3)
{
    qsizetype i = id3Ueberspringen(mp3);
    double sekunden = 0;
    bool gefunden = false;
    bool erster = true;
    int ausgelassen = 0;
    int rate = 0;
    while (const std::optional<rahmen> r = kopfLesen(mp3, i)) {
        if (i + r->laenge > mp3.size())
            break; // a frame cut off is not played whole
        const beschreibung d = erster ? beschreibungLesen(mp3, i, *r) : beschreibung();
        erster = false;
        if (d.da) {
            ausgelassen = d.ausgelassen;
        } else {
            sekunden += double(r->proben) / r->abtastrate;
            rate = r->abtastrate;
            gefunden = true;
        }
        i += r->laenge;
    }
    if (!gefunden)
        return std::nullopt;
    return std::max(0.0, sekunden - double(ausgelassen) / rate);
}
