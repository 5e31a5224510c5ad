#include "ton/mp3pruefung.h"

#include "ton/klang.h"

#include <optional>

namespace {

using byte = unsigned char;

// The fields of an MPEG audio frame header that starts at `b` (four bytes), when it has the sync
// bits and names a version, a layer, a bit rate and a sample rate that exist.
struct rahmenkopf
{
    int version = 0;      // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    int schicht = 0;      // 1 layer III, 2 layer II, 3 layer I
    int bitrateIndex = 0; // 0: free format
    int rateIndex = 0;
    int polster = 0;
};

std::optional<rahmenkopf> kopfLesen(const byte *b)
{
    if (b[0] != 0xff || (b[1] & 0xe0) != 0xe0)
        return std::nullopt;
    const rahmenkopf k{(b[1] >> 3) & 3, (b[1] >> 1) & 3, b[2] >> 4, (b[2] >> 2) & 3, (b[2] >> 1) & 1};
    if (k.version == 1 || k.schicht == 0 || k.bitrateIndex == 15 || k.rateIndex == 3)
        return std::nullopt;
    return k;
}

// The length of the layer III frame whose header starts at `b`, or 0 when it is no such header.
// `art` receives version and sample rate, which stay the same through one stream.
int rahmenlaenge(const byte *b, int &art)
{
    const std::optional<rahmenkopf> kopf = kopfLesen(b);
    if (!kopf || kopf->schicht != 1 || kopf->bitrateIndex == 0)
        return 0;
    const auto [version, schicht, bitrateIndex, rateIndex, polster] = *kopf;
    static constexpr int bitrateMpeg1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int bitrateMpeg2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr int rate[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const bool mpeg1 = version == 3;
    const int kbit = (mpeg1 ? bitrateMpeg1 : bitrateMpeg2)[bitrateIndex];
    const int hz = rate[version][rateIndex];
    art = version * 4 + rateIndex;
    return (mpeg1 ? 144000 : 72000) * kbit / hz + polster;
}

} // namespace

bool beginntWieMp3(const QByteArray &daten)
{
    return daten.startsWith("ID3") || (daten.size() >= 4 && kopfLesen(reinterpret_cast<const byte *>(daten.constData())));
}

bool istMp3(const QByteArray &daten)
{
    const auto *b = reinterpret_cast<const byte *>(daten.constData());
    const qsizetype n = daten.size();
    qsizetype i = 0;
    while (n - i >= 10 && b[i] == 'I' && b[i + 1] == 'D' && b[i + 2] == '3') {
        const byte *g = b + i + 6; // the size: four bytes of seven bits each
        if ((g[0] | g[1] | g[2] | g[3]) & 0x80)
            return false;
        const qsizetype groesse = (qsizetype(g[0]) << 21) | (g[1] << 14) | (g[2] << 7) | g[3];
        const bool fusszeile = b[i + 5] & 0x10;
        i += 10 + groesse + (fusszeile ? 10 : 0);
    }
    int rahmen = 0;
    int ersteArt = -1;
    while (i < n) {
        if (rahmen > 0 && n - i == 128 && b[i] == 'T' && b[i + 1] == 'A' && b[i + 2] == 'G')
            return true; // ID3v1
        if (n - i < 4)
            return false;
        int art = -1;
        const int laenge = rahmenlaenge(b + i, art);
        if (laenge < 4 || laenge > n - i || (ersteArt >= 0 && art != ersteArt))
            return false;
        ersteArt = art;
        i += laenge;
        ++rahmen;
    }
    return rahmen > 0 && i == n;
}

qint64 mp3Obergrenze(std::size_t samples)
{
    const qint64 bytesJeSekunde = 320000 / 8;
    return qint64(samples) * bytesJeSekunde / abtastrate + 64 * 1024;
}
