#include "modell/fotobytes.h"

#include <QDir>
#include <QFile>

// QTemporaryDir makes its folder with rights for its owner alone.
fotoablage::fotoablage() : ordner(QDir::tempPath() + QStringLiteral("/klangmal-fotos-XXXXXX")) {}

std::shared_ptr<fotoablage> fotoablage::anlegen(QString *fehler)
{
    std::shared_ptr<fotoablage> a(new fotoablage);
    if (!a->ordner.isValid()) {
        if (fehler)
            *fehler = QStringLiteral("der Ordner für die Bilddaten lässt sich in „%1“ nicht anlegen (%2)")
                          .arg(QDir::toNativeSeparators(QDir::tempPath()), a->ordner.errorString());
        return nullptr;
    }
    a->datei = a->ordner.filePath(QStringLiteral("fotos"));
    return a;
}

fotobytes fotoablageschreiber::ablegen(QByteArrayView bytes, QString *fehler)
{
    if (!ablage) {
        ablage = fotoablage::anlegen(fehler);
        if (!ablage)
            return {};
    }
    QFile datei(ablage->datei);
    if (!datei.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (fehler)
            *fehler = QStringLiteral("die Bilddaten lassen sich nicht zwischenspeichern (%1)").arg(datei.errorString());
        return {};
    }
    // After a failed write the file may hold part of these bytes: the next photo goes behind them.
    if (datei.size() != ablage->ende || datei.write(bytes.data(), bytes.size()) != bytes.size() || !datei.flush()) {
        if (fehler)
            *fehler = QStringLiteral("die Bilddaten lassen sich nicht zwischenspeichern (%1)").arg(datei.errorString());
        ablage->ende = datei.size();
        return {};
    }
    const qint64 von = ablage->ende;
    ablage->ende += bytes.size();
    return fotobytes(ablage, von, bytes.size());
}

QByteArray fotobytes::lesen(QString *fehler) const
{
    return lesenAb(laenge, fehler);
}

QByteArray fotobytes::anfang(qint64 n, QString *fehler) const
{
    return lesenAb(std::min(n, laenge), fehler);
}

QByteArray fotobytes::lesenAb(qint64 n, QString *fehler) const
{
    if (!ablage || n <= 0)
        return {};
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
    if (fehler)
        *fehler = datei.error() != QFileDevice::NoError
                      ? QStringLiteral("lässt sich nicht aus dem Zwischenspeicher lesen (%1)").arg(datei.errorString())
                      : QStringLiteral("ist im Zwischenspeicher unvollständig");
    return {};
}
