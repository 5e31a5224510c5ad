/*
 * Keeps one path in a small text file, as bytes of the local 8-bit encoding. Reading returns the
 * text or a German failure sentence; writing first proves that the path survives the encoding,
 * then goes through QSaveFile.
 */
#include "start/pfadangabe.h"

#include "basis/festschreiben.h"

#include <QFile>
#include <QStandardPaths>

namespace start {

QString pfadangabeOrdner()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

basis::ergebnis<QString> pfadangabeLesen(const QString &datei)
{
    QFile f(datei);
    const auto gescheitert = [&] {
        return basis::fehlschlagen(QStringLiteral("Die Pfadangabe „%1“ ließ sich nicht lesen: %2").arg(datei, f.errorString()));
    };
    if (!f.open(QIODevice::ReadOnly))
        return gescheitert();
    const QByteArray bytes = f.readAll();
    // readAll returns whatever it got, even nothing, when reading fails; the error state tells
    // that from an empty file, which succeeds with an empty text.
    if (f.error() != QFileDevice::NoError)
        return gescheitert();
    return QString::fromLocal8Bit(bytes);
}

basis::ergebnis<void> pfadangabeSchreiben(const QString &datei, const QString &pfad)
{
    const QByteArray bytes = pfad.toLocal8Bit();
    // The 8-bit encoding may lack some of the path's characters; a path spoilt by substitutes
    // would name the wrong file.
    if (QString::fromLocal8Bit(bytes) != pfad)
        return basis::fehlschlagen(QStringLiteral("Der Pfad „%1“ lässt sich in der Textkodierung dieses Systems nicht speichern.").arg(pfad));
    QSaveFile f(datei);
    // A short write counts as a failure too, and festschreiben is then not reached.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !basis::festschreiben(f))
        return basis::fehlschlagen(QStringLiteral("Die Pfadangabe „%1“ ließ sich nicht schreiben: %2").arg(datei, f.errorString()));
    return {};
}

} // namespace start
