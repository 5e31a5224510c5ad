#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <optional>

class QString;

namespace basis {

// The one checksum of the program for bytes that may change behind its back: photo files, pages,
// the journal's sources. XXH64 with seed 0, so that a value written down in one run (the recovery
// journal) means the same in another, on any machine and with any Qt; it runs at many GB/s and
// catches every change that is not made on purpose to collide. Fed in pieces of any size.
class pruefsumme
{
public:
    void hinzu(QByteArrayView bytes);
    quint64 wert() const;

    static quint64 von(QByteArrayView bytes)
    {
        pruefsumme p;
        p.hinzu(bytes);
        return p.wert();
    }

private:
    std::array<quint64, 4> spur{};
    std::array<unsigned char, 32> rest{};
    int restlaenge = 0;
    quint64 gesamt = 0;
    bool begonnen = false;
};

// The checksum of a file's bytes, read in pieces; none when it cannot be read whole.
std::optional<quint64> dateiPruefsumme(const QString &pfad);

} // namespace basis
