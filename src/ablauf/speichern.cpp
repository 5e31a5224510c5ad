#include "ablauf/speichern.h"

#include "ablauf/toene.h"
#include "ablauf/tonaufnahme.h"
#include "basis/festschreiben.h"
#include "basis/plattform.h"
#include "modell/punkteliste.h"
#include "modell/sitzung.h"
#include "seite/dateistrom.h"
#include "seite/fotoformat.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>


namespace {

QString dateiname(const QString &zielpfad)
{
    return QFileInfo(zielpfad).fileName();
}

// Why the file could not be created, written or put in place, in words the user can act on: one
// sentence.
QString grund(const QSaveFile &datei, const QString &zielpfad)
{
    const QFileInfo ziel(zielpfad);
    const QFileInfo ordner(ziel.absolutePath());
    QString text;
    if (datei.error() == QFileDevice::ResourceError)
        text = QStringLiteral("Auf dem Datenträger ist kein Platz mehr");
    else if (!ordner.isDir())
        text = QStringLiteral("Den Ordner „%1“ gibt es nicht").arg(QDir::toNativeSeparators(ordner.filePath()));
    else if (!ordner.isWritable() || (ziel.exists() && !ziel.isWritable()))
        text = QStringLiteral("Der Ordner „%1“ oder die Datei darin ist schreibgeschützt").arg(QDir::toNativeSeparators(ordner.filePath()));
    else if (datei.error() == QFileDevice::RenameError)
        text = QStringLiteral("Die fertige Datei ließ sich nicht an ihren Platz bringen");
    else if (datei.isOpen() || datei.error() == QFileDevice::WriteError)
        text = QStringLiteral("Beim Schreiben trat ein Fehler auf");
    else
        text = QStringLiteral("Die Datei ließ sich nicht anlegen");
    if (!datei.errorString().isEmpty() && datei.error() != QFileDevice::NoError)
        text += QStringLiteral(" (%1)").arg(datei.errorString());
    return text + u'.';
}

// `warum` is a whole sentence.
speicherergebnis fehlgeschlagen(const QString &zielpfad, const QString &warum, bool ordnerSchuld)
{
    return {false, QStringLiteral("„%1“ wurde nicht gespeichert: %2 Die Punkte bleiben erhalten.")
                       .arg(dateiname(zielpfad), warum), ordnerSchuld};
}

QString punktname(const sitzung &s, int i)
{
    const int k = s.p.fotonummer[std::size_t(i)];
    const QString foto = k >= 0 && std::size_t(k) < s.f.foto.size() ? QFileInfo(s.f.foto[std::size_t(k)].datei).fileName() : QString();
    return QStringLiteral("Punkt %1 auf Foto %2 (%3)").arg(i + 1).arg(k + 1).arg(foto);
}

} // namespace

std::vector<seitenpunkt> seitenpunkte(const punkteliste &p, const std::vector<std::shared_ptr<const QByteArray>> &dataurls)
{
    std::vector<seitenpunkt> ergebnis;
    ergebnis.reserve(std::size_t(p.anzahl()));
    for (std::size_t i = 0; i < std::size_t(p.anzahl()); ++i)
        ergebnis.push_back({p.wert(int(i)), i < dataurls.size() ? dataurls[i] : nullptr});
    return ergebnis;
}

speicherergebnis seiteSpeichern(const QString &zielpfad, const std::vector<seitenfoto> &fotos,
                                const std::vector<seitenpunkt> &punkte, zeilenende ende)
{
    // QSaveFile would replace the file another user's link points at; the user's own links are followed.
    if (plattform::fremdeVerknuepfung(zielpfad))
        return fehlgeschlagen(zielpfad,
                              QStringLiteral("„%1“ ist eine Verknüpfung, die einem anderen Benutzer gehört; "
                                             "Klangmal schreibt nicht durch sie hindurch.")
                                  .arg(QDir::toNativeSeparators(QFileInfo(zielpfad).absoluteFilePath())),
                              true);
    QSaveFile datei(zielpfad);
    if (!datei.open(QIODevice::WriteOnly))
        return fehlgeschlagen(zielpfad, grund(datei, zielpfad), true);
    dateistrom strom(datei);
    const ergebnis<void> e = seiteSchreiben(strom, fotos, punkte, ende);
    if (!e) {
        // A refused write is the file's fault and reads better in its words; any other is the page's.
        const bool dateifehler = datei.error() != QFileDevice::NoError;
        const QString warum = dateifehler ? grund(datei, zielpfad) : e.satz();
        datei.cancelWriting();
        return fehlgeschlagen(zielpfad, warum, dateifehler);
    }
    if (!festschreiben(datei))
        return fehlgeschlagen(zielpfad, grund(datei, zielpfad), true);
    return {true, {}};
}

speicherergebnis speichern(const sitzung &s, const QString &zielpfad, const QString &konverter,
                           std::chrono::milliseconds frist, zeilenende ende, std::chrono::milliseconds wartefrist,
                           kindabbruch *abbruch)
{
    const QDeadlineTimer ablauf(wartefrist);
    std::vector<aufnahmestand> toene;
    std::vector<QString> namen;
    for (int i = 0; i < s.p.anzahl(); ++i) {
        aufnahmestand t;
        if (const std::shared_ptr<aufnahme> a = arbeiterVon(s.p.aufnahme[std::size_t(i)])) {
            a->abwarten(std::chrono::milliseconds(ablauf.remainingTime()));
            t = a->stand();
        }
        toene.push_back(std::move(t));
        namen.push_back(punktname(s, i));
    }
    const toeneergebnis t = toeneBeschaffen(toene, namen, konverter, frist, abbruch);
    if (!t.fehler.isEmpty())
        return {false, t.fehler};

    speicherergebnis e = seiteSpeichern(zielpfad, seitenfotos(s.f), seitenpunkte(s.p, t.dataurls), ende);
    if (e.geschrieben)
        e.meldung = t.hinweis;
    return e;
}
