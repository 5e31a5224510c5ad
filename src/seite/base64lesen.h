#pragma once

#include <QByteArray>

#include <cstdint>

namespace seite {

// Reads Base64 text back (RFC 4648 standard alphabet, "=" padding), in pieces of any size,
// straight into the end of one buffer: the text is never held, the bytes are never copied.
// Only the canonical form counts as correct (padding bits zero, padding only at the end),
// because that is the only one that writes back to the same text.
namespace base64 {

class leser
{
public:
    enum class ergebnis { gut, leer, unvollstaendig, unsauber, zuGross };

    // Appends to `ziel`; past `grenze` bytes it gives the memory back and takes no more text.
    leser(QByteArray &ziel, qint64 grenze);

    // Takes the text up to the first byte that cannot continue it (one outside the alphabet, or
    // anything after the padding) and returns how many bytes it took.
    qsizetype nehmen(const char *text, qsizetype n);

    // Once the text has ended: whether it was complete, canonical Base64 within the limit.
    // Frees the unused capacity of the buffer.
    ergebnis beenden();

    qint64 zeichen() const { return genommen; }

private:
    bool zeichenNehmen(unsigned char c);
    char *platz(qsizetype n); // room for n more bytes at the end of the buffer, or null past the limit
    void ausgeben(const unsigned char *bytes, int n);

    QByteArray &ziel;
    qint64 grenze;
    qint64 genommen = 0;
    std::uint32_t rest[4] = {};
    int restzahl = 0;
    int polster = 0;
    bool fertig = false;   // the padding has closed the text
    bool unsauber = false; // padding bits set
    bool zuGross = false;
};

} // namespace base64

} // namespace seite
