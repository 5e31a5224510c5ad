/*
 * Opens the files named at the start and makes one photo list and one session beginning of them.
 * quellenOeffnen runs the opener over the paths in parallel, and zusammenstellen joins the results
 * in path order, collecting failures beside what could be opened. For a restored session,
 * ohneWiederhergestellte drops the words whose content it already holds, and anfuegen appends
 * newly opened sources to it. Points name their photo by its index in the joined list, so each
 * joining step shifts photo numbers and kennungen by what stands before them. startmeldung words
 * the failures.
 */
#include "ablauf/startquellen.h"

#include "ablauf/speichern.h"
#include "basis/dateiart.h"
#include "basis/plattform.h"
#include "basis/pruefsumme.h"
#include "modell/sitzung.h"
#include "seite/seitenleser.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <map>
#include <optional>

namespace ablauf {

namespace {

// Why a file that is neither a picture nor a page opens not, when its first bytes tell more
// than that it is no picture; empty otherwise.
QString genauerGrund(const QString &pfad)
{
    QFile datei(pfad);
    QString fehler;
    if (basis::plattform::lesenOeffnen(datei, fehler) != basis::dateiart::gewoehnlich)
        return {};
    // The end is reached here only if the whole file fits into 4096 bytes, so a longer file is
    // never called cut off by this test.
    const QByteArray anfang = datei.read(4096);
    if (datei.atEnd() && seite::istAbgeschnittenerSeitenanfang(anfang))
        return QStringLiteral("Die Seite bricht schon in ihren ersten Zeilen ab; nichts davon lässt sich öffnen.");
    // An editor that saved a page as UTF-16: every other byte is zero, and no reader finds a
    // picture or a page in it.
    if (anfang.startsWith("\xff\xfe") || anfang.startsWith("\xfe\xff")) {
        const bool le = anfang.startsWith("\xff\xfe");
        QString text;
        // Starts behind the two-byte mark and joins byte pairs in the order the mark gives: 3C 00
        // after FF FE becomes 0x003C, "<". The bound on i + 1 leaves out an odd last byte.
        for (qsizetype i = 2; i + 1 < std::min<qsizetype>(anfang.size(), 512); i += 2)
            text += QChar(le ? char16_t(uchar(anfang[i]) | uchar(anfang[i + 1]) << 8) : char16_t(uchar(anfang[i]) << 8 | uchar(anfang[i + 1])));
        if (text.trimmed().startsWith(QStringLiteral("<!doctype html"), Qt::CaseInsensitive))
            return QStringLiteral("Die Seite ist als UTF-16 gespeichert, wohl von einem Texteditor; Klangmal liest Feedback-Seiten "
                                  "nur in UTF-8, wie es sie schreibt. Speichern Sie die Datei im Editor wieder als UTF-8 und "
                                  "öffnen Sie sie erneut.");
    }
    const QByteArray kopf = anfang.left(256).trimmed().toLower();
    if (kopf.startsWith("<!doctype html") || kopf.startsWith("<html"))
        return QStringLiteral("Die Datei ist eine HTML-Seite, aber keine Feedback-Seite von Klangmal. "
                              "Öffnen lassen sich nur Seiten, die Klangmal gespeichert hat.");
    // Empty makes zusammenstellen fall back on the opener's own sentence.
    return {};
}

// `geoeffnet` must hold one result per path, in the same order. Example: if the first page brings
// 3 photos and 2 points, the second page's first point gets kennung 2, and its photo 0 becomes
// photo 3.
startquellen zusammenstellen(const QStringList &pfade, const QList<basis::ergebnis<erhalt::geoeffnetequelle>> &geoeffnet)
{
    startquellen q;
    quint64 punktnummer = 0;
    for (qsizetype n = 0; n < pfade.size(); ++n) {
        const QString &pfad = pfade[n];
        if (!geoeffnet[n]) {
            const QString grund = genauerGrund(pfad);
            q.seitenfehler = q.seitenfehler || !grund.isEmpty();
            q.fehler.push_back({pfad, grund.isEmpty() ? geoeffnet[n].satz() : grund});
            continue;
        }
        const erhalt::geoeffnetequelle &o = *geoeffnet[n];
        // No `continue` here: a damaged page is reported, and what could still be read of it is
        // taken below.
        if (!o.schaden.isEmpty()) {
            q.seitenfehler = true;
            q.fehler.push_back({pfad, o.schadenOhneNamen});
        }
        // A source without photos is not entered at all, and its points are not numbered either.
        // So the kennungen run without gaps over the entered sources, which anfuegen counts on
        // when it adds up their points.
        if (o.fotos.empty())
            continue;
        const int basis = int(q.fotos.foto.size());
        for (const modell::foto &f : o.fotos) {
            // One entry per photo, not per path, keeps `argumente` and `foto` in step.
            q.fotos.argumente.push_back(pfad);
            q.fotos.foto.push_back(f);
        }
        for (erhalt::journalpunkt p : o.punkte) {
            p.kennung = punktnummer++;
            p.fotonummer += basis;
            q.beginn.quellpunkte.push_back(std::move(p));
        }
        q.beginn.quellen.push_back(erhalt::quelleVon(pfad, int(o.fotos.size()), int(o.punkte.size()), o.pruefsumme));
    }
    return q;
}

} // namespace

QFuture<startquellen> quellenOeffnen(const QStringList &pfade, std::function<basis::ergebnis<erhalt::geoeffnetequelle>(const QString &)> oeffnen)
{
    // `oeffnen` is called on pool threads, several at a time. The continuation takes the whole
    // future because there is one result per path; results() gives them in the order of `pfade`,
    // whichever finished first.
    return QtConcurrent::mapped(pfade, std::move(oeffnen)).then([pfade](QFuture<basis::ergebnis<erhalt::geoeffnetequelle>> f) {
        return zusammenstellen(pfade, f.results());
    });
}

QStringList ohneWiederhergestellte(const QStringList &woerter, const std::vector<erhalt::journalquelle> &quellen, const modell::fotoliste &fotos,
                                   const erhalt::sitzungsbeginn &b)
{
    // Canonical paths, so that a link or a relative name finds its source too. A source changed
    // since then is left out, and its word is judged by content below.
    QSet<QString> da;
    for (const erhalt::journalquelle &q : quellen)
        if (erhalt::quelleVeraendert(q).isEmpty())
            da.insert(QFileInfo(q.pfad).canonicalFilePath());
    // The photos a page brought have no file: a picture whose bytes are theirs is one of them.
    // Sizes first, so that only a picture of a size found is read.
    std::multimap<qint64, const modell::foto *> seitenfotos;
    for (const modell::foto &f : fotos.foto)
        if (f.bytes)
            seitenfotos.emplace(f.bytes.groesse(), &f);
    // Each photo's checksum is worked out at most once, and a failed reading is remembered as
    // nullopt as well.
    std::map<const modell::foto *, std::optional<quint64>> summen;
    const auto summeVon = [&](const modell::foto *f) {
        auto it = summen.find(f);
        if (it == summen.end()) {
            const basis::ergebnis<QByteArray> b = f->bytes.lesen();
            it = summen.emplace(f, b ? std::optional<quint64>(basis::pruefsumme::von(*b)) : std::nullopt).first;
        }
        return it->second;
    };
    // The restored session as a page would hold it, made when a page is among the words.
    std::optional<modell::sitzung> wieder;
    QStringList uebrig;
    for (const QString &w : woerter) {
        const QFileInfo info(w);
        const QString ziel = info.canonicalFilePath();
        if (!ziel.isEmpty() && da.contains(ziel))
            continue;
        if (info.isFile() && seite::seiteErkennen(w)) {
            // A page the session holds all of: one written just before the crash, say, before
            // the journal could note it.
            if (!wieder) {
                // Both lists are needed: a point recorded in the session may be on the page just
                // like one from a source. No recordings are attached, since seiteHaeltMehr
                // compares only photo, place and colour.
                wieder.emplace();
                wieder->f = fotos;
                for (const std::vector<erhalt::journalpunkt> *punkte : {&b.quellpunkte, &b.aufnahmen})
                    for (const erhalt::journalpunkt &p : *punkte)
                        wieder->p.anhaengen(p, nullptr);
            }
            // The empty list of known pages makes the content decide. A page whose 2 photos and 3
            // points are all in the session is dropped; one further point keeps it.
            if (!fotos.foto.empty() && seiteHaeltMehr(w, *wieder, {}).leer())
                continue;
            uebrig << w;
            continue;
        }
        const auto [von, bis] = seitenfotos.equal_range(info.size());
        if (von != bis && info.isFile()) {
            const std::optional<quint64> summe = basis::dateiPruefsumme(w);
            if (summe && std::any_of(von, bis, [&](const auto &e) { return summeVon(e.second) == summe; }))
                continue;
        }
        uebrig << w;
    }
    return uebrig;
}

void anfuegen(modell::fotoliste &fotos, erhalt::sitzungsbeginn &b, startquellen &&neu)
{
    const int basis = int(fotos.foto.size());
    // The new kennungen begin after the points of all sources so far: with sources of 2 and 3
    // points, kennung 0 becomes 5. Sum and photo count must be taken before the new sources and
    // photos are added, or they would count themselves.
    quint64 punktbasis = 0;
    for (const erhalt::journalquelle &q : b.quellen)
        punktbasis += quint64(std::max(0, q.punkte));
    for (erhalt::journalpunkt &p : neu.beginn.quellpunkte) {
        p.kennung += punktbasis;
        p.fotonummer += basis;
        b.quellpunkte.push_back(std::move(p));
    }
    b.quellen.insert(b.quellen.end(), neu.beginn.quellen.begin(), neu.beginn.quellen.end());
    fotos.argumente += neu.fotos.argumente;
    fotos.foto.insert(fotos.foto.end(), neu.fotos.foto.begin(), neu.fotos.foto.end());
}

QString startmeldung(const startquellen &q, bool keinesUebrig)
{
    // zusammenstellen sets `seitenfehler` only together with an entry in `fehler`, so the list
    // below is not empty. Without a page among the failures, the photo list's own message is
    // enough.
    if (!q.seitenfehler)
        return modell::fotoliste::meldung(q.fehler, keinesUebrig);
    QString text = q.fehler.size() == 1 ? QStringLiteral("Diese Datei lässt sich nicht oder nicht ganz öffnen:\n")
                                        : QStringLiteral("Diese Dateien lassen sich nicht oder nicht ganz öffnen:\n");
    text += modell::fotoliste::liste(q.fehler);
    text += keinesUebrig ? QStringLiteral("\n\nEs bleibt kein Bild übrig. Bitte starten Sie Klangmal mit Bilddateien (zum Beispiel "
                                          "JPEG oder PNG) oder mit einer Feedback-Seite, die Klangmal gespeichert hat.")
                         : QStringLiteral("\n\nAlles Übrige wird geöffnet.");
    return text;
}

} // namespace ablauf
