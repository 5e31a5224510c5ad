#include "ablauf/speichern.h"

#include "ablauf/toene.h"
#include "ablauf/tonaufnahme.h"
#include "basis/festschreiben.h"
#include "basis/plattform.h"
#include "basis/pruefsumme.h"
#include "modell/punkteliste.h"
#include "modell/sitzung.h"
#include "seite/dateistrom.h"
#include "seite/fotoformat.h"
#include "seite/seitenleser.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>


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
    // A full disk does not always come back as such: a write that fails at the end may say no more
    // than "unknown error". The space left tells, once a missing or read-only folder is ruled out
    // (a small read-only disk has little space left too).
    const QStorageInfo platte(ordner.absoluteFilePath());
    const bool voll = datei.error() == QFileDevice::ResourceError || (platte.isValid() && platte.bytesAvailable() < (1 << 20));
    if (datei.error() != QFileDevice::ResourceError && !ordner.isDir())
        text = QStringLiteral("Den Ordner „%1“ gibt es nicht").arg(QDir::toNativeSeparators(ordner.filePath()));
    else if (datei.error() != QFileDevice::ResourceError && (!ordner.isWritable() || (ziel.exists() && !ziel.isWritable())))
        text = QStringLiteral("Der Ordner „%1“ oder die Datei darin ist schreibgeschützt").arg(QDir::toNativeSeparators(ordner.filePath()));
    else if (voll)
        return QStringLiteral("Auf dem Datenträger von „%1“ ist kein Platz mehr. Geben Sie dort Platz frei oder speichern Sie "
                              "in einem anderen Ordner.")
            .arg(QDir::toNativeSeparators(ordner.absoluteFilePath()));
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

// `warum` is a whole sentence. A failure of the folder's may be mended by another folder.
fehlschlag fehlgeschlagen(const QString &zielpfad, const QString &warum, bool ordnerSchuld)
{
    return fehlschlagen(QStringLiteral("„%1“ wurde nicht gespeichert: %2 Die Punkte bleiben erhalten.").arg(dateiname(zielpfad), warum),
                        ordnerSchuld ? fehlschlag::art::ort : fehlschlag::art::allgemein);
}

QString punktname(const sitzung &s, int i)
{
    const int k = s.p.fotonummer(i);
    const QString foto = k >= 0 && std::size_t(k) < s.f.foto.size() ? QFileInfo(s.f.foto[std::size_t(k)].datei).fileName() : QString();
    return QStringLiteral("Punkt %1 auf Foto %2 (%3)").arg(i + 1).arg(k + 1).arg(foto);
}

} // namespace

std::vector<seitenpunkt> seitenpunkte(const punkteliste &p, const std::vector<QByteArray> &mp3s)
{
    std::vector<seitenpunkt> ergebnis;
    ergebnis.reserve(std::size_t(p.anzahl()));
    for (std::size_t i = 0; i < std::size_t(p.anzahl()); ++i)
        ergebnis.push_back({p.wert(int(i)), i < mp3s.size() ? mp3s[i] : QByteArray()});
    return ergebnis;
}

ergebnis<journalquelle> seiteSpeichern(const QString &zielpfad, const std::vector<seitenfoto> &fotos,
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
    const QFileInfo info(zielpfad);
    return journalquelle{info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch(), int(fotos.size()),
                         int(punkte.size()), strom.pruefsummeGeschrieben()};
}

ergebnis<seitegespeichert> speichern(const sitzung &s, const QString &zielpfad, const QString &konverter,
                                     std::chrono::milliseconds frist, zeilenende ende,
                                     std::chrono::milliseconds wartefrist, kindabbruch *abbruch)
{
    const QDeadlineTimer ablauf(wartefrist);
    std::vector<aufnahmestand> toene;
    std::vector<QString> namen;
    for (int i = 0; i < s.p.anzahl(); ++i) {
        aufnahmestand t;
        if (const std::shared_ptr<aufnahme> a = arbeiterVon(s.p.aufnahme(i))) {
            a->abwarten(std::chrono::milliseconds(ablauf.remainingTime()));
            t = a->stand();
        }
        toene.push_back(std::move(t));
        namen.push_back(punktname(s, i));
    }
    const ergebnis<seitentoene> t = toeneBeschaffen(toene, namen, konverter, frist, abbruch);
    if (!t)
        return t.fehler();
    ergebnis<journalquelle> seite = seiteSpeichern(zielpfad, seitenfotos(s.f), seitenpunkte(s.p, t->mp3s), ende);
    if (!seite)
        return seite.fehler();
    return seitegespeichert{t->hinweis, std::move(*seite)};
}

namespace {

std::optional<quint64> bytesPruefsumme(const fotobytes &b)
{
    const ergebnis<QByteArray> bytes = b.lesen();
    return bytes ? std::optional<quint64>(pruefsumme::von(*bytes)) : std::nullopt;
}

QString anzahl(int n, const QString &eins, const QString &mehr)
{
    return n == 1 ? eins : mehr.arg(n);
}

} // namespace

seitenrest seiteHaeltMehr(const QString &zielpfad, const sitzung &s, const std::vector<journalquelle> &bekannt)
{
    const QFileInfo ziel(zielpfad);
    if (!ziel.isFile())
        return {};
    for (const journalquelle &q : bekannt)
        if (QFileInfo(q.pfad) == ziel && quelleVeraendert(q).isEmpty())
            return {};
    if (!seiteErkennen(zielpfad))
        return {}; // not a page of ours: what it holds is not comments
    const ergebnis<geleseneseite> gelesen = seiteLesen(zielpfad);
    if (!gelesen)
        return {}; // unreadable: the save will tell
    const geleseneseite &alt = *gelesen;

    // The session's photos by their bytes: a file's as it was read, a page's from its storage.
    std::vector<std::optional<quint64>> eigene;
    for (const foto &f : s.f.foto)
        eigene.push_back(f.bytes ? bytesPruefsumme(f.bytes) : f.pruefsumme ? f.pruefsumme : dateiPruefsumme(f.datei));
    std::vector<std::optional<quint64>> fremde;
    seitenrest r;
    for (const gelesenesfoto &g : alt.fotos) {
        fremde.push_back(bytesPruefsumme(g.bytes));
        if (!fremde.back() || std::find(eigene.begin(), eigene.end(), fremde.back()) == eigene.end())
            ++r.fotos;
    }
    for (const gelesenerpunkt &p : alt.punkte) {
        const std::optional<quint64> foto = std::size_t(p.fotonummer) < fremde.size() ? fremde[std::size_t(p.fotonummer)] : std::nullopt;
        bool da = false;
        for (int i = 0; i < s.p.anzahl() && !da; ++i) {
            const punkt q = s.p.wert(i);
            da = foto && std::size_t(q.fotonummer) < eigene.size() && eigene[std::size_t(q.fotonummer)] == foto
                 && q.farbe == p.farbe && std::abs(q.horizontal - p.horizontal) < 1e-9 && std::abs(q.vertikal - p.vertikal) < 1e-9;
        }
        r.punkte += da ? 0 : 1;
    }
    return r;
}

QString freierName(const QString &ziel)
{
    const QFileInfo f(ziel);
    for (int n = 2;; ++n) {
        const QString neu = f.dir().filePath(QStringLiteral("%1-%2.%3").arg(f.completeBaseName()).arg(n).arg(f.suffix()));
        if (!QFileInfo::exists(neu))
            return neu;
    }
}

ergebnis<seitegespeichert> speichernGeschuetzt(const sitzung &s, const QString &zielpfad, seitenschutz schutz,
                                               const std::vector<journalquelle> &bekannt,
                                               const seiteEinerAnderen &vonAnderer, const QString &konverter,
                                               std::chrono::milliseconds frist, zeilenende ende,
                                               std::chrono::milliseconds wartefrist, kindabbruch *abbruch)
{
    // Two windows in one folder: the other's page is not replaced without a word.
    if (schutz != seitenschutz::keiner && vonAnderer && vonAnderer(zielpfad)) {
        const QString neu = freierName(zielpfad);
        if (schutz == seitenschutz::fragen)
            return fehlschlagen(QStringLiteral("„%1“ hat eine andere Klangmal-Sitzung gespeichert, die noch läuft oder "
                                               "abgebrochen wurde. Ihre Kommentare unter „%2“ speichern, damit jene Seite "
                                               "erhalten bleibt?")
                                    .arg(QDir::toNativeSeparators(zielpfad), dateiname(neu)),
                                fehlschlag::art::belegt);
        return speichernGeschuetzt(s, neu, schutz, bekannt, {}, konverter, frist, ende, wartefrist, abbruch);
    }
    const seitenrest r = schutz == seitenschutz::keiner ? seitenrest{} : seiteHaeltMehr(zielpfad, s, bekannt);
    if (r.leer())
        return speichern(s, zielpfad, konverter, frist, ende, wartefrist, abbruch);
    QString was = anzahl(r.punkte, QStringLiteral("1 Kommentar"), QStringLiteral("%1 Kommentare"));
    if (r.fotos > 0)
        was = anzahl(r.fotos, QStringLiteral("1 Bild"), QStringLiteral("%1 Bilder")) + (r.punkte > 0 ? QStringLiteral(" und ") + was : QString());
    const QString neu = freierName(zielpfad);
    const QString name = dateiname(zielpfad);
    if (schutz == seitenschutz::fragen)
        return fehlschlagen(QStringLiteral("„%1“ enthält %2, die in diesem Fenster fehlen, vielleicht aus einer früheren Sitzung. "
                                           "Ersetzen würde sie löschen. Ihre Kommentare stattdessen unter „%3“ speichern?")
                                .arg(name, was, dateiname(neu)),
                            fehlschlag::art::belegt);
    ergebnis<seitegespeichert> e = speichern(s, neu, konverter, frist, ende, wartefrist, abbruch);
    if (e)
        e->hinweis = QStringLiteral("Gespeichert als „%1“: „%2“ enthält %3, die in diesem Fenster fehlen, und bleibt erhalten.")
                         .arg(dateiname(neu), name, was)
                     + (e->hinweis.isEmpty() ? QString() : u' ' + e->hinweis);
    return e;
}
