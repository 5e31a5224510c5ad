#include "ablauf/speichern.h"

#include "ablauf/toene.h"
#include "ablauf/tonaufnahme.h"
#include "ablauf/verschicken.h"
#include "basis/festschreiben.h"
#include "basis/kindprozess.h"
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
#include <QLockFile>
#include <QSaveFile>
#include <QStorageInfo>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace ablauf {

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
    // Less than 1 MiB free counts as full whatever the file reports: with 1048575 bytes left
    // `voll` is true, with 1048576 only a ResourceError makes it so.
    const bool voll = datei.error() == QFileDevice::ResourceError || (platte.isValid() && platte.bytesAvailable() < (1 << 20));
    // A ResourceError skips both folder checks and reaches the full-disk text, which returns at
    // once because it is already two complete sentences.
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
basis::fehlschlag fehlgeschlagen(const QString &zielpfad, const QString &warum, bool ordnerSchuld)
{
    return basis::fehlschlagen(QStringLiteral("„%1“ wurde nicht gespeichert: %2 Die Punkte bleiben erhalten.").arg(dateiname(zielpfad), warum),
                        ordnerSchuld ? basis::fehlschlag::art::ort : basis::fehlschlag::art::allgemein);
}

QString punktname(const modell::sitzung &s, int i)
{
    const int k = s.p.fotonummer(i);
    const QString foto = k >= 0 && std::size_t(k) < s.f.foto.size() ? QFileInfo(s.f.foto[std::size_t(k)].datei).fileName() : QString();
    return QStringLiteral("Punkt %1 auf Foto %2 (%3)").arg(i + 1).arg(k + 1).arg(foto);
}

} // namespace

std::vector<seite::seitenpunkt> seitenpunkte(const modell::punkteliste &p, const std::vector<QByteArray> &mp3s)
{
    std::vector<seite::seitenpunkt> ergebnis;
    ergebnis.reserve(std::size_t(p.anzahl()));
    for (std::size_t i = 0; i < std::size_t(p.anzahl()); ++i)
        ergebnis.push_back({p.wert(int(i)), i < mp3s.size() ? mp3s[i] : QByteArray()});
    return ergebnis;
}

basis::ergebnis<erhalt::journalquelle> seiteSpeichern(const QString &zielpfad, const std::vector<seite::seitenfoto> &fotos,
                                       const std::vector<seite::seitenpunkt> &punkte, seite::zeilenende ende)
{
    // QSaveFile would replace the file another user's link points at; the user's own links are followed.
    if (basis::plattform::fremdeVerknuepfung(zielpfad))
        return fehlgeschlagen(zielpfad,
                              QStringLiteral("„%1“ ist eine Verknüpfung, die einem anderen Benutzer gehört; "
                                             "Klangmal schreibt nicht durch sie hindurch.")
                                  .arg(QDir::toNativeSeparators(QFileInfo(zielpfad).absoluteFilePath())),
                              true);
    QSaveFile datei(zielpfad);
    if (!datei.open(QIODevice::WriteOnly))
        return fehlgeschlagen(zielpfad, grund(datei, zielpfad), true);
    seite::dateistrom strom(datei);
    const basis::ergebnis<void> e = seite::seiteSchreiben(strom, fotos, punkte, ende);
    if (!e) {
        // A refused write is the file's fault and reads better in its words; any other is the page's.
        const bool dateifehler = datei.error() != QFileDevice::NoError;
        const QString warum = dateifehler ? grund(datei, zielpfad) : e.satz();
        datei.cancelWriting();
        return fehlgeschlagen(zielpfad, warum, dateifehler);
    }
    if (!basis::festschreiben(datei))
        return fehlgeschlagen(zielpfad, grund(datei, zielpfad), true);
    const QFileInfo info(zielpfad);
    return erhalt::journalquelle{info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch(), int(fotos.size()),
                         int(punkte.size()), strom.pruefsummeGeschrieben()};
}

namespace {

// Waits for the recordings of `s` and gives an MP3 for each point: the slow part of a save.
basis::ergebnis<seitentoene> toeneFuerSeite(const modell::sitzung &s, const QString &konverter, std::chrono::milliseconds frist,
                                     std::chrono::milliseconds wartefrist, basis::kindabbruch *abbruch)
{
    const QDeadlineTimer ablauf(wartefrist);
    std::vector<ton::aufnahmestand> toene;
    std::vector<QString> namen;
    for (int i = 0; i < s.p.anzahl(); ++i) {
        ton::aufnahmestand t;
        if (const std::shared_ptr<ton::aufnahme> a = arbeiterVon(s.p.aufnahme(i))) {
            a->abwarten(std::chrono::milliseconds(ablauf.remainingTime()));
            t = a->stand();
        }
        toene.push_back(std::move(t));
        namen.push_back(punktname(s, i));
    }
    return toeneBeschaffen(toene, namen, konverter, frist, abbruch);
}

// Held beside the page from a save's last look at the page in its place until its own is there:
// two windows saving into one folder take turns, and the second sees the first one's page.
// Where no lock can be made (a folder that takes no file), the save goes on and tells its own
// failure.
class seitensperre
{
public:
    seitensperre(const QString &ziel, basis::kindabbruch *abbruch)
        : datei(QFileInfo(ziel).dir().filePath(QStringLiteral(".%1.sperre").arg(QFileInfo(ziel).fileName())))
    {
        // A save that writes for longer than this has died without the system noticing (another computer).
        datei.setStaleLockTime(std::chrono::minutes(2));
        const QDeadlineTimer genug(std::chrono::minutes(1));
        while (!datei.tryLock(std::chrono::milliseconds(100))) {
            if (datei.error() != QLockFile::LockFailedError)
                return;
            if ((abbruch && abbruch->abgebrochen()) || genug.hasExpired()) {
                belegt = true;
                return;
            }
        }
    }
    // Another save kept the lock for a minute, or the program is ending.
    bool vergeblich() const { return belegt; }

private:
    QLockFile datei;
    bool belegt = false;
};

basis::ergebnis<seitegespeichert> seiteMitToenen(const modell::sitzung &s, const QString &zielpfad, const seitentoene &t,
                                          seite::zeilenende ende, fotoform form)
{
    std::vector<seite::seitenpunkt> punkte = seitenpunkte(s.p, t.mp3s);
    for (auto i = t.ausgelassen.rbegin(); i != t.ausgelassen.rend(); ++i)
        punkte.erase(punkte.begin() + std::ptrdiff_t(*i));
    const basis::ergebnis<std::vector<seite::seitenfoto>> fotos = form == fotoform::zumVerschicken ? versandfotos(s.f) : seite::seitenfotos(s.f);
    if (!fotos)
        return fehlgeschlagen(zielpfad, fotos.satz(), false);
    basis::ergebnis<erhalt::journalquelle> seite = seiteSpeichern(zielpfad, *fotos, punkte, ende);
    if (!seite)
        return seite.fehler();
    // The page as it is may be too large to send, or tell where a photo was taken and by whom.
    QString versand = form == fotoform::original ? versandhinweis(zielpfad, seite->groesse, s.f) : QString();
    return seitegespeichert{t.hinweis, std::move(*seite), std::move(versand), t.ausgelassen};
}

basis::fehlschlag sperreVergeblich(const QString &zielpfad)
{
    return fehlgeschlagen(zielpfad, QStringLiteral("Ein anderes Klangmal-Fenster speichert gerade dort."), false);
}

} // namespace

basis::ergebnis<seitegespeichert> speichern(const modell::sitzung &s, const QString &zielpfad, const QString &konverter,
                                     std::chrono::milliseconds frist, seite::zeilenende ende,
                                     std::chrono::milliseconds wartefrist, basis::kindabbruch *abbruch, fotoform form)
{
    const basis::ergebnis<seitentoene> t = toeneFuerSeite(s, konverter, frist, wartefrist, abbruch);
    if (!t)
        return t.fehler();
    const seitensperre sperre(zielpfad, abbruch);
    if (sperre.vergeblich())
        return sperreVergeblich(zielpfad);
    return seiteMitToenen(s, zielpfad, *t, ende, form);
}

namespace {

std::optional<quint64> bytesPruefsumme(const modell::fotobytes &b)
{
    const basis::ergebnis<QByteArray> bytes = b.lesen();
    return bytes ? std::optional<quint64>(basis::pruefsumme::von(*bytes)) : std::nullopt;
}

QString anzahl(int n, const QString &eins, const QString &mehr)
{
    return n == 1 ? eins : mehr.arg(n);
}

} // namespace

seitenrest seiteHaeltMehr(const QString &zielpfad, const modell::sitzung &s, const std::vector<erhalt::journalquelle> &bekannt)
{
    const QFileInfo ziel(zielpfad);
    if (!ziel.isFile())
        return {};
    for (const erhalt::journalquelle &q : bekannt)
        if (QFileInfo(q.pfad) == ziel && erhalt::quelleVeraendert(q).isEmpty())
            return {};
    if (!seite::seiteErkennen(zielpfad))
        return {}; // not a page of ours: what it holds is not comments
    const basis::ergebnis<seite::geleseneseite> gelesen = seite::seiteLesen(zielpfad);
    if (!gelesen)
        return {}; // unreadable: the save will tell
    const seite::geleseneseite &alt = *gelesen;

    // The session's photos by their bytes: a file's as it was read, a page's from its storage.
    std::vector<std::optional<quint64>> eigene;
    for (const modell::foto &f : s.f.foto)
        eigene.push_back(f.bytes ? bytesPruefsumme(f.bytes) : f.pruefsumme ? f.pruefsumme : basis::dateiPruefsumme(f.datei));
    std::vector<std::optional<quint64>> fremde;
    seitenrest r;
    for (const seite::gelesenesfoto &g : alt.fotos) {
        fremde.push_back(bytesPruefsumme(g.bytes));
        if (!fremde.back() || std::find(eigene.begin(), eigene.end(), fremde.back()) == eigene.end())
            ++r.fotos;
    }
    for (const seite::gelesenerpunkt &p : alt.punkte) {
        std::optional<quint64> foto;
        if (std::size_t(p.fotonummer) < fremde.size())
            foto = fremde[std::size_t(p.fotonummer)];
        bool da = false;
        for (int i = 0; i < s.p.anzahl() && !da; ++i) {
            const modell::punkt q = s.p.wert(i);
            da = foto && std::size_t(q.fotonummer) < eigene.size() && eigene[std::size_t(q.fotonummer)] == foto
                 && q.farbe == p.farbe && std::abs(q.horizontal - p.horizontal) < 1e-9 && std::abs(q.vertikal - p.vertikal) < 1e-9;
        }
        r.punkte += da ? 0 : 1;
    }
    return r;
}

// Counts up from 2 in the same folder: with feedback.html and feedback-2.html there, the result is
// feedback-3.html. Only the last suffix is split off, so a.b.html becomes a.b-2.html.
QString freierName(const QString &ziel)
{
    const QFileInfo f(ziel);
    for (int n = 2;; ++n) {
        const QString neu = f.dir().filePath(QStringLiteral("%1-%2.%3").arg(f.completeBaseName()).arg(n).arg(f.suffix()));
        if (!QFileInfo::exists(neu))
            return neu;
    }
}

namespace {

// A page in the way: one another session wrote, or one that holds what the session lacks (`was`).
struct seiteimweg
{
    bool vonAnderer = false;
    QString was; // "2 Bilder und 1 Kommentar"; empty for another session's page
};

std::optional<seiteimweg> imWeg(const modell::sitzung &s, const QString &ziel, const std::vector<erhalt::journalquelle> &bekannt,
                                const seiteEinerAnderen &vonAnderer)
{
    if (vonAnderer && vonAnderer(ziel))
        return seiteimweg{true, {}};
    const seitenrest r = seiteHaeltMehr(ziel, s, bekannt);
    if (r.leer())
        return std::nullopt;
    QString was = anzahl(r.punkte, QStringLiteral("1 Kommentar"), QStringLiteral("%1 Kommentare"));
    if (r.fotos > 0)
        was = anzahl(r.fotos, QStringLiteral("1 Bild"), QStringLiteral("%1 Bilder")) + (r.punkte > 0 ? QStringLiteral(" und ") + was : QString());
    return seiteimweg{false, was};
}

// The question about the page in the way at `ziel`, as a failure of the kind `belegt`.
basis::fehlschlag frageNach(const seiteimweg &w, const QString &ziel)
{
    const QString neu = dateiname(freierName(ziel));
    if (w.vonAnderer)
        return basis::fehlschlagen(QStringLiteral("„%1“ hat eine andere Klangmal-Sitzung gespeichert, die noch läuft oder "
                                           "abgebrochen wurde. Ihre Kommentare unter „%2“ speichern, damit jene Seite "
                                           "erhalten bleibt?")
                                .arg(QDir::toNativeSeparators(ziel), neu),
                            basis::fehlschlag::art::belegt);
    return basis::fehlschlagen(QStringLiteral("„%1“ enthält %2, die in diesem Fenster fehlen, vielleicht aus einer früheren Sitzung. "
                                       "Ersetzen würde sie löschen. Ihre Kommentare stattdessen unter „%3“ speichern?")
                            .arg(dateiname(ziel), w.was, neu),
                        basis::fehlschlag::art::belegt);
}

} // namespace

basis::ergebnis<seitegespeichert> speichernGeschuetzt(const modell::sitzung &s, const QString &zielpfad, seitenschutz schutz,
                                               const std::vector<erhalt::journalquelle> &bekannt,
                                               const seiteEinerAnderen &vonAnderer, const QString &konverter,
                                               std::chrono::milliseconds frist, seite::zeilenende ende,
                                               std::chrono::milliseconds wartefrist, basis::kindabbruch *abbruch)
{
    // The page in the way is looked at twice: first, so that a question comes at once, and again
    // under the page's lock right before the page goes into place, since another window may have
    // saved there while the recordings were encoded. Whichever window comes second asks, or takes
    // a free name.
    QString ziel = zielpfad;
    QString behalten; // the page in the way kept, and what it holds: told once the page is written
    const auto ausweichen = [&](const seiteimweg &w) {
        if (!w.vonAnderer)
            behalten = QStringLiteral("„%1“ enthält %2, die in diesem Fenster fehlen, und bleibt erhalten.").arg(dateiname(ziel), w.was);
        ziel = freierName(ziel);
    };
    if (schutz != seitenschutz::keiner) {
        if (const std::optional<seiteimweg> w = imWeg(s, ziel, bekannt, vonAnderer)) {
            if (schutz == seitenschutz::fragen)
                return frageNach(*w, ziel);
            ausweichen(*w);
        }
    }
    const basis::ergebnis<seitentoene> t = toeneFuerSeite(s, konverter, frist, wartefrist, abbruch);
    if (!t)
        return t.fehler();
    for (;;) {
        const seitensperre sperre(ziel, abbruch);
        if (sperre.vergeblich())
            return sperreVergeblich(ziel);
        if (schutz != seitenschutz::keiner) {
            if (const std::optional<seiteimweg> w = imWeg(s, ziel, bekannt, vonAnderer)) {
                if (schutz == seitenschutz::fragen)
                    return frageNach(*w, ziel);
                ausweichen(*w);
                continue;
            }
        }
        basis::ergebnis<seitegespeichert> e = seiteMitToenen(s, ziel, *t, ende, fotoform::original);
        if (e && !behalten.isEmpty())
            e->hinweis = QStringLiteral("Gespeichert als „%1“: ").arg(dateiname(ziel)) + behalten
                         + (e->hinweis.isEmpty() ? QString() : u' ' + e->hinweis);
        return e;
    }
}

} // namespace ablauf
