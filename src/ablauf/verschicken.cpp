/*
 * Writes a smaller copy of a page for sending and tells the user when such a copy is worthwhile.
 * versandfotos re-encodes the photos in parallel through versandfoto; zumVerschickenSpeichern
 * leaves the writing to speichern and adds a notice on size. seiteVerschicken does the same
 * without a window, by rebuilding a session from a saved page first. versandhinweis only inspects
 * photos and composes a text.
 */
#include "ablauf/verschicken.h"

#include "ablauf/tonaufnahme.h"
#include "basis/groessentext.h"
#include "bild/bildbibliothek.h"
#include "bild/fotodatei.h"
#include "erhalt/wiederherstellung.h"
#include "modell/sitzung.h"
#include "seite/seitenleser.h"
#include "ton/aufnahmestelle.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>

namespace ablauf {

namespace {

// Photo numbers count from zero in the code and from one for the user: k = 1 with bild.jpg gives
// "Foto 2 (bild.jpg)".
QString fotoname(const modell::foto &f, std::size_t k)
{
    return QStringLiteral("Foto %1 (%2)").arg(k + 1).arg(QFileInfo(f.datei).fileName());
}

basis::ergebnis<seite::seitenfoto> versandfoto(const modell::foto &f, std::size_t k)
{
    // Starts as a failure because the result has no value until one of the two branches below
    // assigns it.
    basis::ergebnis<bild::bildbibliothek::bildschirmfassung> e = basis::fehlschlagen(QString());
    // A photo with bytes of its own is read from those, and the advice on failure is to reopen its
    // page. Without them the file on disk is the source and must first match the state noted at
    // opening.
    if (f.bytes) {
        const basis::ergebnis<QByteArray> bytes = f.bytes.lesen();
        if (!bytes)
            return basis::fehlschlagen(QStringLiteral("%1: %2 Bitte öffnen Sie die Seite, aus der es stammt, erneut und speichern Sie dann.")
                                    .arg(fotoname(f, k), bytes.satz()));
        e = bild::bildbibliothek::fuerBildschirme(*bytes);
    } else {
        // The file as it was opened, or nothing: a photo replaced since would go out unseen.
        const QString was = bild::fotodatei::veraenderung(f.stand, bild::fotodatei::standLesen(f.datei), fotoname(f, k));
        if (!was.isEmpty())
            return basis::fehlschlagen(was + QStringLiteral(" Bitte legen Sie die Datei wieder so ab, wie sie beim Öffnen war, und speichern Sie erneut."),
                                basis::fehlschlag::art::veraendert);
        e = bild::bildbibliothek::fuerBildschirme(f.datei, f.lader, f.blatt, f.pixel);
    }
    if (!e)
        return basis::fehlschlagen(QStringLiteral("%1 ließ sich nicht verkleinern: %2").arg(fotoname(f, k), e.satz()));
    seite::seitenfoto s;
    s.name = QFileInfo(f.datei).fileName();
    s.medientyp = e->medientyp.toLatin1();
    s.pixel = e->pixel;
    s.bytes = std::move(e->bytes);
    return s;
}

// "Foto 2", "Fotos 2 und 5", "Fotos 1, 3 und 4".
QString fotonummern(const std::vector<int> &nummern)
{
    QStringList n;
    for (int k : nummern)
        n << QString::number(k + 1);
    if (n.size() == 1)
        return QStringLiteral("Foto %1").arg(n.front());
    // Needs at least one number, since takeLast must not meet an empty list; versandhinweis tests
    // for that before each call.
    const QString letzte = n.takeLast();
    return QStringLiteral("Fotos %1 und %2").arg(n.join(QStringLiteral(", ")), letzte);
}

} // namespace

bool gleicheDatei(const QString &a, const QString &b)
{
    const QFileInfo x(a), y(b);
    // Canonical paths resolve links, so a link and its target count as one file. They exist only
    // for files that are there; otherwise the cleaned absolute paths are compared, which makes
    // "a/../b.html" equal to "b.html".
    if (x.exists() && y.exists())
        return x.canonicalFilePath() == y.canonicalFilePath();
    return QDir::cleanPath(x.absoluteFilePath()) == QDir::cleanPath(y.absoluteFilePath());
}

QString versandname(const QString &seite)
{
    const QFileInfo info(seite);
    // Only the last suffix is dropped: "Aufsatz.v2.html" becomes "Aufsatz.v2-klein.html". A bare
    // file name stays bare, without a directory in front.
    const QString name = info.completeBaseName() + QStringLiteral("-klein.html");
    return info.path() == QLatin1String(".") ? name : info.dir().filePath(name);
}

basis::ergebnis<std::vector<seite::seitenfoto>> versandfotos(const modell::fotoliste &f)
{
    QList<std::size_t> nummern;
    for (std::size_t k = 0; k < f.foto.size(); ++k)
        nummern << k;
    // blockingMapped returns the results in the order of the input, whichever photo finishes
    // first, so fotos[k] still belongs to f.foto[k]. It also waits for all of them, which is why
    // the lambda may hold f by reference.
    const QList<basis::ergebnis<seite::seitenfoto>> fertig =
        QtConcurrent::blockingMapped(nummern, [&f](std::size_t k) { return versandfoto(f.foto[k], k); });
    std::vector<seite::seitenfoto> fotos;
    fotos.reserve(f.foto.size());
    for (const basis::ergebnis<seite::seitenfoto> &e : fertig) {
        // Of several failures the one with the lowest photo number is reported.
        if (!e)
            return e.fehler();
        fotos.push_back(*e);
    }
    return fotos;
}

basis::ergebnis<seitegespeichert> zumVerschickenSpeichern(const modell::sitzung &s, const QString &zielpfad, const QString &konverter,
                                                   std::chrono::milliseconds frist, seite::zeilenende ende,
                                                   std::chrono::milliseconds wartefrist, basis::kindabbruch *abbruch)
{
    basis::ergebnis<seitegespeichert> e = speichern(s, zielpfad, konverter, frist, ende, wartefrist, abbruch, fotoform::zumVerschicken);
    // Too large is a notice and not a failure, because the page has been written by now. Exactly
    // 20000000 bytes still pass without it.
    if (e && e->seite.groesse > versandgrenze) {
        const QString zuGross = QStringLiteral("„%1“ ist auch so %2 groß – zu groß für die meisten E-Mails. Verteilen Sie die Fotos "
                                               "auf mehrere Seiten.")
                                    .arg(QFileInfo(zielpfad).fileName(), basis::groesseText(e->seite.groesse));
        e->hinweis = e->hinweis.isEmpty() ? zuGross : e->hinweis + u' ' + zuGross;
    }
    return e;
}

basis::ergebnis<seitegespeichert> seiteVerschicken(const QString &seite, const QString &ziel)
{
    const QString name = QFileInfo(seite).fileName();
    // Checked before the page is opened or anything is written, because source and target being
    // one file would cost the user the original.
    if (gleicheDatei(seite, ziel))
        return basis::fehlschlagen(QStringLiteral("„%1“ würde sich selbst überschreiben; nennen Sie ein anderes Ziel.").arg(name));
    if (!QFileInfo(seite).isFile())
        return basis::fehlschlagen(QStringLiteral("„%1“ gibt es nicht.").arg(seite));
    if (!seite::seiteErkennen(seite))
        return basis::fehlschlagen(QStringLiteral("„%1“ ist keine Feedback-Seite von Klangmal; verschicken lassen sich nur Seiten, die Klangmal "
                                           "gespeichert hat. Öffnen Sie Bilder in Klangmal und speichern Sie sie zuerst.").arg(name));
    const basis::ergebnis<erhalt::geoeffnetequelle> q = erhalt::quelleOeffnen(seite);
    if (!q)
        return basis::fehlschlagen(QStringLiteral("„%1“: %2").arg(name, q.satz()));
    // A damaged page is refused although parts of it could be read; otherwise the copy would go
    // out with parts missing.
    if (!q->schaden.isEmpty())
        return basis::fehlschlagen(q->schaden + QStringLiteral(" Öffnen Sie die Seite in Klangmal, speichern Sie, was erhalten ist, und "
                                                      "verschicken Sie dann diese Seite."));
    // Declared before the session, so it is destroyed after it and outlives the handles that s
    // holds.
    ton::aufnahmestelle stelle;
    modell::sitzung s;
    s.f.foto = q->fotos;
    // One argument per photo, each naming the same page, to keep argumente as long as foto.
    for (std::size_t k = 0; k < q->fotos.size(); ++k)
        s.f.argumente << seite;
    for (const erhalt::journalpunkt &p : q->punkte)
        s.p.anhaengen(p, griff(stelle.seitenaufnahme(p.mp3)));
    return zumVerschickenSpeichern(s, ziel, QString());
}

QString versandhinweis(const QString &seite, qint64 bytes, const modell::fotoliste &f)
{
    std::vector<int> orte, personen;
    for (std::size_t k = 0; k < f.foto.size(); ++k) {
        const modell::foto &bild = f.foto[k];
        if (bild.blatt >= 0)
            continue; // drawn from a document: nothing of its metadata goes along
        bild::bildbibliothek::privates p;
        // The first 262144 bytes are enough here, which spares loading whole photos just for a
        // notice.
        if (bild.bytes) {
            // The metadata of JPEG and PNG come before the pixels.
            const basis::ergebnis<QByteArray> anfang = bild.bytes.anfang(qint64(1) << 18);
            if (anfang)
                p = bild::bildbibliothek::privatesLesen(*anfang);
        } else {
            p = bild::bildbibliothek::privatesLesen(bild.datei);
        }
        if (p.ort)
            orte.push_back(int(k));
        if (p.person)
            personen.push_back(int(k));
    }
    const bool gross = bytes > versandgrenze;
    if (!gross && orte.empty() && personen.empty())
        return {};
    QStringList was;
    if (gross)
        was << QStringLiteral("„%1“ ist %2 groß – zu groß für die meisten E-Mails").arg(QFileInfo(seite).fileName(), basis::groesseText(bytes));
    const auto verraten = [](const std::vector<int> &n) { return n.size() == 1 ? QStringLiteral("verrät") : QStringLiteral("verraten"); };
    // Equal lists share one phrase. With orte {0} and personen {0, 1} there are two instead: "Foto
    // 1 verrät den Ort der Aufnahme" and "Fotos 1 und 2 nennen den Namen einer Person".
    if (!orte.empty() && orte == personen)
        was << QStringLiteral("%1 %2 den Ort der Aufnahme und den Namen einer Person").arg(fotonummern(orte), verraten(orte));
    else if (!orte.empty())
        was << QStringLiteral("%1 %2 den Ort der Aufnahme").arg(fotonummern(orte), verraten(orte));
    if (!personen.empty() && orte != personen)
        was << QStringLiteral("%1 %2 den Namen einer Person").arg(fotonummern(personen), personen.size() == 1 ? QStringLiteral("nennt") : QStringLiteral("nennen"));
    // Commas between the parts and "und" before the last: three parts read "a, b und c". The early
    // return above guarantees at least one part.
    QString text = was.size() == 1 ? was.front() : was.mid(0, was.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" und ") + was.back();
    QStringList ohne;
    if (gross)
        ohne << QStringLiteral("mit kleineren Fotos");
    // Names only what was found: a location alone gives "ohne Ortsangaben", a person alone "ohne
    // Namen".
    if (!orte.empty() || !personen.empty())
        ohne << (orte.empty() ? QStringLiteral("ohne Namen") : personen.empty() ? QStringLiteral("ohne Ortsangaben") : QStringLiteral("ohne Ortsangaben und Namen"));
    return text + QStringLiteral(". „Zum Verschicken speichern“ (Taste v) macht daraus eine Seite %1.").arg(ohne.join(QStringLiteral(", ")));
}

} // namespace ablauf
