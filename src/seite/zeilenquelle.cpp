/*
 * Feeds reading by line from a single buffer whose unread bytes lie between pos and fuellung.
 * nachfuellen moves them to the front and appends the next read; the other reading methods call it
 * when they run short. roh and vorschau only look, while zeileBeenden moves on past the line. A
 * refill shifts the bytes, so a returned view holds only until the next call that may refill.
 */
#include "seite/zeilenquelle.h"

#include <QIODevice>

#include <cstring>

namespace seite {

zeilenquelle::zeilenquelle(QIODevice &quelle, qsizetype g) : q(quelle), puffer(new char[std::size_t(g)]), groesse(g) {}

bool zeilenquelle::nachfuellen()
{
    if (dateiende)
        return false;
    if (pos > 0) {
        std::memmove(puffer.get(), puffer.get() + pos, std::size_t(fuellung - pos));
        basis += pos;
        fuellung -= pos;
        pos = 0;
    }
    // Full of unread bytes: a read of zero bytes would be taken for the end of the file below.
    if (fuellung == groesse)
        return false;
    const qint64 n = q.read(puffer.get() + fuellung, groesse - fuellung);
    // The text is never left empty after a failure, because ganzeSumme tells a failure by it.
    if (n < 0)
        fehler = q.errorString().isEmpty() ? QStringLiteral("Lesefehler") : q.errorString();
    if (n <= 0) {
        dateiende = true;
        return false;
    }
    // Added on arrival, so bytes that are skipped or looked at twice enter the sum once.
    summe.hinzu(QByteArrayView(puffer.get() + fuellung, qsizetype(n)));
    fuellung += qsizetype(n);
    return true;
}

std::optional<quint64> zeilenquelle::ganzeSumme() const
{
    if (!dateiende || !fehler.isEmpty())
        return std::nullopt;
    return summe.wert();
}

QByteArrayView zeilenquelle::roh(qsizetype n)
{
    n = std::min(n, groesse);
    while (fuellung - pos < n && nachfuellen()) {
    }
    return {puffer.get() + pos, std::min(n, fuellung - pos)};
}

QByteArrayView zeilenquelle::vorschau(qsizetype n, bool *ganz)
{
    n = std::min(n, groesse / 2);
    qsizetype gesucht = 0; // bytes already searched for the line end
    for (;;) {
        const qsizetype da = std::min(fuellung - pos, n);
        const char *anfang = puffer.get() + pos;
        if (const void *nl = std::memchr(anfang + gesucht, '\n', std::size_t(da - gesucht))) {
            qsizetype laenge = static_cast<const char *>(nl) - anfang;
            if (laenge > 0 && anfang[laenge - 1] == '\r')
                --laenge;
            *ganz = true;
            return {anfang, laenge};
        }
        // Counted from pos, so it stays right when a refill moves the bytes.
        gesucht = da;
        if (da == n) {
            *ganz = false;
            return {anfang, n};
        }
        if (!nachfuellen()) {
            *ganz = true; // the file ends the line, perhaps between the two bytes of a line end
            qsizetype laenge = fuellung - pos;
            if (laenge > 0 && puffer[std::size_t(pos + laenge - 1)] == '\r')
                --laenge;
            return {puffer.get() + pos, laenge};
        }
    }
}

zeilenquelle::ende zeilenquelle::zeileBeenden(qint64 *uebrig, qint64 hoechstens)
{
    qint64 uebersprungen = 0;
    bool crVorher = false;
    for (;;) {
        if (pos == fuellung && !nachfuellen()) {
            *uebrig = uebersprungen - (crVorher ? 1 : 0);
            return ende::keins;
        }
        if (uebersprungen > hoechstens) {
            *uebrig = uebersprungen;
            return ende::abgebrochen;
        }
        const char *anfang = puffer.get() + pos;
        const qsizetype da = fuellung - pos;
        if (const void *nl = std::memchr(anfang, '\n', std::size_t(da))) {
            const qsizetype laenge = static_cast<const char *>(nl) - anfang;
            // A refill can split a line end: with "ab\r" and then "\n", laenge is 0, crVorher is
            // true and uebrig becomes 3 + 0 - 1 = 2.
            const bool cr = laenge > 0 ? anfang[laenge - 1] == '\r' : crVorher;
            pos += laenge + 1;
            *uebrig = uebersprungen + laenge - (cr ? 1 : 0);
            return cr ? ende::crlf : ende::lf;
        }
        crVorher = anfang[da - 1] == '\r';
        uebersprungen += da;
        pos = fuellung;
    }
}

} // namespace seite
