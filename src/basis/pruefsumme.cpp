/*
 * Hashes bytes that arrive in pieces into one 64-bit value. Full blocks of 32 bytes run through
 * four separate lanes, a shorter remainder waits in a buffer for the next piece, and the final
 * step folds lanes, total length and remainder together. The file function feeds one such object
 * from a 1 MiB buffer until the file ends.
 */
#include "basis/pruefsumme.h"

#include "basis/plattform.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace basis {

namespace {

constexpr quint64 p1 = 0x9E3779B185EBCA87ull;
constexpr quint64 p2 = 0xC2B2AE3D27D4EB4Full;
constexpr quint64 p3 = 0x165667B19E3779F9ull;
constexpr quint64 p4 = 0x85EBCA77C2B2AE63ull;
constexpr quint64 p5 = 0x27D4EB2F165667C5ull;

// r must lie between 1 and 63: at 0 the right shift would be by 64, which is undefined.
constexpr quint64 drehen(quint64 x, int r) { return (x << r) | (x >> (64 - r)); }

// Little-endian whatever the machine: the value is the same everywhere.
quint64 lesen64(const unsigned char *p)
{
    return qFromLittleEndian<quint64>(p);
}

quint32 lesen32(const unsigned char *p)
{
    return qFromLittleEndian<quint32>(p);
}

quint64 runde(quint64 spur, quint64 wort)
{
    return drehen(spur + wort * p2, 31) * p1;
}

quint64 mischen(quint64 h, quint64 spur)
{
    return (h ^ runde(0, spur)) * p1 + p4;
}

} // namespace

void pruefsumme::hinzu(QByteArrayView bytes)
{
    if (!begonnen) {
        spur = {p1 + p2, p2, 0, quint64(0) - p1};
        begonnen = true;
    }
    auto *d = reinterpret_cast<const unsigned char *>(bytes.data());
    qsizetype n = bytes.size();
    gesamt += quint64(n);
    // With 20 bytes waiting, 10 more are only stored (30); 15 more complete a block with 12 and
    // leave 3 waiting.
    if (restlaenge + n < 32) {
        std::memcpy(rest.data() + restlaenge, d, std::size_t(n));
        restlaenge += int(n);
        return;
    }
    if (restlaenge > 0) {
        const int fehlt = 32 - restlaenge;
        std::memcpy(rest.data() + restlaenge, d, std::size_t(fehlt));
        for (int i = 0; i < 4; ++i)
            spur[std::size_t(i)] = runde(spur[std::size_t(i)], lesen64(rest.data() + 8 * i));
        d += fehlt;
        n -= fehlt;
        restlaenge = 0;
    }
    // The four lanes in locals: kept in the members, every store to them might change the bytes
    // read (a byte pointer may alias anything), and the compiler would reload both each round.
    quint64 v1 = spur[0], v2 = spur[1], v3 = spur[2], v4 = spur[3];
    for (; n >= 32; d += 32, n -= 32) {
        v1 = runde(v1, lesen64(d));
        v2 = runde(v2, lesen64(d + 8));
        v3 = runde(v3, lesen64(d + 16));
        v4 = runde(v4, lesen64(d + 24));
    }
    spur = {v1, v2, v3, v4};
    std::memcpy(rest.data(), d, std::size_t(n));
    restlaenge = int(n);
}

// Changes no member, so more bytes may be added afterwards.
quint64 pruefsumme::wert() const
{
    quint64 h;
    // Below 32 bytes no block has reached the lanes, so they are left out; this also covers an
    // object that was never fed.
    if (gesamt >= 32) {
        h = drehen(spur[0], 1) + drehen(spur[1], 7) + drehen(spur[2], 12) + drehen(spur[3], 18);
        for (quint64 s : spur)
            h = mischen(h, s);
    } else {
        h = p5;
    }
    h += gesamt;
    const unsigned char *d = rest.data();
    int n = restlaenge;
    // A remainder of 15 bytes takes one step of 8, one of 4 and three of 1.
    for (; n >= 8; d += 8, n -= 8)
        h = drehen(h ^ runde(0, lesen64(d)), 27) * p1 + p4;
    if (n >= 4) {
        h = drehen(h ^ (quint64(lesen32(d)) * p1), 23) * p2 + p3;
        d += 4;
        n -= 4;
    }
    for (; n > 0; ++d, --n)
        h = drehen(h ^ (quint64(*d) * p5), 11) * p1;
    h ^= h >> 33;
    h *= p2;
    h ^= h >> 29;
    h *= p3;
    h ^= h >> 32;
    return h;
}

std::optional<quint64> dateiPruefsumme(const QString &pfad)
{
    QFile f(pfad);
    QString fehler;
    if (plattform::lesenOeffnen(f, fehler) != dateiart::gewoehnlich)
        return std::nullopt;
    pruefsumme p;
    QByteArray puffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        // A short read does no harm, as the value does not depend on how the bytes are split; an
        // error discards the partial sum.
        const qint64 n = f.read(puffer.data(), puffer.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return p.wert();
        p.hinzu(QByteArrayView(puffer.constData(), n));
    }
}

} // namespace basis
