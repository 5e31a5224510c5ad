#pragma once

#include "basis/ergebnis.h"
#include "modell/foto.h"

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class QFile;

namespace bild {

// A photo's file as it was opened: its state, the checksum of its bytes, and what became of it.
namespace fotodatei {

// The state of an open file, or of the file at a path (groesse −1 when there is none).
modell::dateistand standLesen(const QFile &offen);
modell::dateistand standLesen(const QString &pfad);

// What happened to the file since `alt`, as a German sentence about it that names it as `wer`
// ("Die Datei wurde seit dem Öffnen gelöscht oder umbenannt."); empty when it is unchanged.
QString veraenderung(const modell::dateistand &alt, const modell::dateistand &neu, const QString &wer = QStringLiteral("Die Datei"));

// Reads the file in pieces (a multiple of 3 bytes each but the last, so that Base64 of the pieces
// joins up), hands each to `stueck` and gives the checksum of all. Fails when the file is not the
// one that was opened (fehlschlag::art::veraendert), when it cannot be read, when `stueck` returns
// false, or when `abbruch` ends it; the sentence names the file as `wer`. With the checksum `summe`
// known, the bytes decide whether the file is still the one opened (a file touched or copied back
// is); without it, a changed state is enough to fail.
inline constexpr qsizetype stueckgroesse = 3 << 20;
basis::ergebnis<quint64> lesen(const QString &pfad, const modell::dateistand &erwartet, std::optional<quint64> summe,
                        const std::function<bool(QByteArrayView)> &stueck = {},
                        const std::atomic<bool> *abbruch = nullptr, const QString &wer = QStringLiteral("Die Datei"));

} // namespace fotodatei

} // namespace bild
