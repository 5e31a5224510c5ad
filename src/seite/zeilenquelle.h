#pragma once

#include "basis/pruefsumme.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;

namespace seite {

// Reads a text file line by line through one buffer of fixed size, so that a line of any length
// (a photo's data URL, or gigabytes of garbage) costs no more memory than a short one.
class zeilenquelle
{
public:
    // "keins": the file ended without a line end; "abgebrochen": the line went on beyond the limit.
    enum class ende { lf, crlf, keins, abgebrochen };

    explicit zeilenquelle(QIODevice &quelle, qsizetype puffergroesse = 2 << 20);

    // The first up to n bytes of the file from the current position, across lines.
    QByteArrayView roh(qsizetype n);

    // The current line from the current position, without its line end, at most n bytes
    // (n at most half the buffer). `ganz` is false when the line goes on beyond them.
    QByteArrayView vorschau(qsizetype n, bool *ganz);
    void verbrauchen(qsizetype n) { pos += n; }

    // Hands the current line piece by piece to `nehmen(const char *, qsizetype)`, which returns how
    // much it took, until it takes less than it was given or the file ends.
    template<class F>
    void durchreichen(F &&nehmen)
    {
        for (;;) {
            if (pos == fuellung && !nachfuellen())
                return;
            const qsizetype da = fuellung - pos;
            const qsizetype genommen = nehmen(puffer.get() + pos, da);
            pos += genommen;
            if (genommen < da)
                return;
        }
    }

    // Passes over the rest of the current line, at most `hoechstens` bytes, and its line end;
    // `uebrig` gets the number of bytes that were left of the line.
    ende zeileBeenden(qint64 *uebrig, qint64 hoechstens);

    bool amEnde() { return pos == fuellung && !nachfuellen(); }
    qint64 position() const { return basis + pos; }
    QString lesefehler() const { return fehler; }
    // The checksum of the whole file, once it has been read to its end without a failure.
    std::optional<quint64> ganzeSumme() const;

private:
    bool nachfuellen();

    QIODevice &q;
    std::unique_ptr<char[]> puffer;
    qsizetype groesse;
    qsizetype pos = 0;
    qsizetype fuellung = 0;
    qint64 basis = 0; // file position of the buffer's first byte
    bool dateiende = false;
    QString fehler;
    basis::pruefsumme summe; // of every byte read so far
};

} // namespace seite
