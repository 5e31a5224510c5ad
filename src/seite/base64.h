#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <functional>

class QIODevice;

namespace seite {

// Base64 (RFC 4648 standard alphabet, "=" padding, no line breaks), fast enough that a page with
// hundreds of megabytes of photos is bound by the disk, not by the encoding.
namespace base64 {

constexpr std::size_t laenge(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

// Encodes n bytes into `aus`, which holds laenge(n) characters.
void kodieren(const char *ein, std::size_t n, char *aus);

// Hands the Base64 text of `daten` to `ziel` in pieces of `stueck` input bytes (a multiple of 3),
// so that the text is never held whole and the pieces' texts join up. False once `ziel` refuses one.
bool schreiben(QByteArrayView daten, const std::function<bool(QByteArrayView)> &ziel, std::size_t stueck = 3 * 65536);
// The same into a device. False when the device refuses a write.
bool schreiben(QIODevice &ziel, QByteArrayView daten, std::size_t stueck = 3 * 65536);

} // namespace base64

} // namespace seite
