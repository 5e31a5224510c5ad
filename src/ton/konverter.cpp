/*
 * Turns samples into MP3 and MP3 back into samples by running an external converter, ffmpeg when
 * no program is named. Both directions refuse empty input, describe one child process with its
 * arguments, input bytes, deadline and output limit, run it, and check the output before handing
 * it on. Failures go back to the caller as error results.
 */
#include "ton/konverter.h"

#include "basis/kindprozess.h"
#include "basis/mp3rahmen.h"
#include "ton/klang.h"

#include <algorithm>
#include <cstring>

namespace ton {

basis::ergebnis<QByteArray> alsMp3(const klang &ton, const QString &konverter, std::chrono::milliseconds frist, basis::kindabbruch *abbruch)
{
    if (ton.samples.empty())
        return basis::fehlschlagen(QStringLiteral("Eine leere Aufnahme ergibt keine MP3-Datei."));
    basis::kindauftrag a;
    a.wer = QStringLiteral("Der Konverter");
    a.programm = konverter.isEmpty() ? QStringLiteral("ffmpeg") : konverter;
    // Only the input's format and the output format: every encoder setting stays the converter's.
    a.argumente = {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                   QStringLiteral("-f"), QStringLiteral("s16le"),
                   QStringLiteral("-ar"), QString::number(abtastrate),
                   QStringLiteral("-ac"), QStringLiteral("1"),
                   QStringLiteral("-i"), QStringLiteral("pipe:0"),
                   QStringLiteral("-f"), QStringLiteral("mp3"), QStringLiteral("pipe:1")};
    // The samples outlive the run: no copy of them.
    a.eingabe = QByteArray::fromRawData(reinterpret_cast<const char *>(ton.samples.data()),
                                        qsizetype(ton.samples.size() * sizeof(qint16)));
    a.frist = frist;
    a.ausgabeGrenze = mp3Obergrenze(ton.samples.size());

    basis::ergebnis<QByteArray> e = basis::kindprozessAusfuehren(a, abbruch).alsErgebnis();
    if (!e)
        return e;
    // Tested before the format, so that a converter that wrote nothing gets its own message.
    if (e->isEmpty())
        return basis::fehlschlagen(QStringLiteral("Der Konverter „%1“ lieferte keine Daten.").arg(a.programm));
    if (!basis::istMp3(*e))
        return basis::fehlschlagen(QStringLiteral("Der Konverter „%1“ lieferte keine MP3-Datei.").arg(a.programm));
    return e;
}

// The output limit is the larger of 6,615,000 bytes, 150 seconds of samples, and 48 times the
// input; the second takes over from 137,813 bytes of MP3.
basis::ergebnis<klang> ausMp3(const QByteArray &mp3, const QString &konverter, std::chrono::milliseconds frist,
                       basis::kindabbruch *abbruch)
{
    if (mp3.isEmpty())
        return basis::fehlschlagen(QStringLiteral("Eine leere MP3-Datei ergibt keine Aufnahme."));
    basis::kindauftrag a;
    a.wer = QStringLiteral("Der Konverter");
    a.programm = konverter.isEmpty() ? QStringLiteral("ffmpeg") : konverter;
    // Options before -i describe the input, those after it the output: here -ar and -ac make the
    // converter resample and mix down, whereas in alsMp3 they describe the raw samples.
    a.argumente = {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                   QStringLiteral("-f"), QStringLiteral("mp3"), QStringLiteral("-i"), QStringLiteral("pipe:0"),
                   QStringLiteral("-f"), QStringLiteral("s16le"),
                   QStringLiteral("-ar"), QString::number(abtastrate),
                   QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("pipe:1")};
    a.eingabe = mp3;
    a.frist = frist;
    // A recording lasts at most two minutes; an MP3 at 8 kb/s, the least any encoder makes of
    // speech, holds a second per KB, which at the capture rate are 44 KB of samples.
    a.ausgabeGrenze = std::max<qint64>(qint64(150) * abtastrate * 2, qint64(mp3.size()) * 48);

    const basis::ergebnis<QByteArray> e = basis::kindprozessAusfuehren(a, abbruch).alsErgebnis();
    // The value types differ, so only the error can be passed on.
    if (!e)
        return e.fehler();
    if (e->size() < qsizetype(sizeof(qint16)))
        return basis::fehlschlagen(QStringLiteral("Der Konverter „%1“ lieferte keine Daten.").arg(a.programm));
    klang k;
    // The division drops an odd last byte: 5 bytes give 2 samples, and 4 bytes are copied.
    k.samples.resize(std::size_t(e->size()) / sizeof(qint16));
    std::memcpy(k.samples.data(), e->constData(), k.samples.size() * sizeof(qint16));
    return k;
}

qint64 mp3Obergrenze(std::size_t samples)
{
    const qint64 bytesJeSekunde = 320000 / 8;
    // Multiplying before dividing keeps the fraction that 40,000 / 22,050 would lose: two minutes,
    // 2,646,000 samples, give 4,800,000 + 65,536 = 4,865,536 bytes.
    return qint64(samples) * bytesJeSekunde / abtastrate + 64 * 1024;
}

} // namespace ton
