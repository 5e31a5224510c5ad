#include "modell/fotobytes.h"

#include <QDir>
#include <QFile>

// QTemporaryDir makes its folder with rights for its owner alone.
fotoablage::fotoablage() : ordner(QDir::tempPath() + QStringLiteral("/klangmal-fotos-XXXXXX")) {}

ergebnis<std::shared_ptr<fotoablage>> fotoablage::anlegen()
{
    std::shared_ptr<fotoablage> a(new fotoablage);
    if (!a->ordner.isValid())
        return fehlschlagen(QStringLiteral("Der Ordner für die Bilddaten lässt sich in „%1“ nicht anlegen (%2).")
                                .arg(QDir::toNativeSeparators(QDir::tempPath()), a->ordner.errorString()),
                            fehlschlag::art::ort);
    a->datei = a->ordner.filePath(QStringLiteral("fotos"));
    return a;
}

ergebnis<fotobytes> fotoablageschreiber::ablegen(QByteArrayView bytes)
{
    if (!ablage) {
        ergebnis<std::shared_ptr<fotoablage>> neu = fotoablage::anlegen();
        if (!neu)
            return neu.fehler();
        ablage = std::move(*neu);
    }
    QFile datei(ablage->datei);
    const auto gescheitert = [&] {
        return fehlschlagen(QStringLiteral("Die Bilddaten lassen sich nicht zwischenspeichern (%1).").arg(datei.errorString()),
                            fehlschlag::art::ort);
    };
    if (!datei.open(QIODevice::WriteOnly | QIODevice::Append))
        return gescheitert();
    // After a failed write the file may hold part of these bytes: the next photo goes behind them.
    if (datei.size() != ablage->ende || datei.write(bytes.data(), bytes.size()) != bytes.size() || !datei.flush()) {
        ablage->ende = datei.size();
        return gescheitert();
    }
    const qint64 von = ablage->ende;
    ablage->ende += bytes.size();
    return fotobytes(ablage, von, bytes.size());
}

ergebnis<QByteArray> fotobytes::lesen() const
{
    return lesenAb(laenge);
}

ergebnis<QByteArray> fotobytes::anfang(qint64 n) const
{
    return lesenAb(std::min(n, laenge));
}

ergebnis<QByteArray> fotobytes::lesenAb(qint64 n) const
{
    if (!ablage || n <= 0)
        return QByteArray();
    QFile datei(ablage->pfad());
    QByteArray bytes;
    if (datei.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && datei.seek(von)) {
        bytes.resize(qsizetype(n));
        qint64 gelesen = 0;
        while (gelesen < n) {
            const qint64 r = datei.read(bytes.data() + gelesen, n - gelesen);
            if (r <= 0)
                break;
            gelesen += r;
        }
        if (gelesen == n)
            return bytes;
    }
    return fehlschlagen(datei.error() != QFileDevice::NoError
                            ? QStringLiteral("Die Bilddaten lassen sich nicht aus dem Zwischenspeicher lesen (%1).").arg(datei.errorString())
                            : QStringLiteral("Die Bilddaten sind im Zwischenspeicher unvollständig."));
}
