#include "erhalt/journal.h"

#include "basis/festschreiben.h"
#include "basis/plattform.h"
#include "basis/pruefsumme.h"
#include "basis/sperre.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <map>

namespace erhalt {

namespace {

// A record: its length and a checksum of its content, then the content, whose first byte names
// its kind. A record cut off at the end is the crash's; a damaged one in between is passed over,
// and what follows it still counts.
constexpr char art_kopf = 'K';
constexpr char art_punkt = 'P';
constexpr char art_entfernt = 'E';
constexpr char art_zurueck = 'Z'; // a removal undone: the point counts again
constexpr char art_quellsumme = 'S';
constexpr char art_seite = 'G';
constexpr int pruefsummenlaenge = 16;
constexpr int satzkopf = 4 + pruefsummenlaenge;
// No record comes near this: a two-minute recording is a few MB as MP3, five as samples.
constexpr quint32 groessterSatz = 64u << 20;

const QByteArray versionText = QByteArrayLiteral("Klangmal-Wiederherstellung ");
constexpr int version = 2; // 1: the sources without checksums, no pages, the sources once

QByteArray pruefsumme(QByteArrayView inhalt)
{
    return QCryptographicHash::hash(inhalt, QCryptographicHash::Md5);
}

QByteArray gerahmt(const QByteArray &inhalt)
{
    QByteArray s;
    QDataStream d(&s, QIODevice::WriteOnly);
    d.setVersion(QDataStream::Qt_6_4);
    d << quint32(inhalt.size());
    s += pruefsumme(inhalt);
    s += inhalt;
    return s;
}

template<typename F>
QByteArray inhalt(char art, F schreiben)
{
    QByteArray i;
    QDataStream d(&i, QIODevice::WriteOnly);
    d.setVersion(QDataStream::Qt_6_4);
    d << qint8(art);
    schreiben(d);
    return i;
}

void quelleSchreiben(QDataStream &d, const journalquelle &q)
{
    d << q.pfad << q.groesse << q.geaendert << qint32(q.fotos) << qint32(q.punkte) << bool(q.pruefsumme)
      << q.pruefsumme.value_or(0);
}

bool quelleLesen(QDataStream &d, journalquelle &q, int v)
{
    qint32 fotos = 0, punkte = 0;
    d >> q.pfad >> q.groesse >> q.geaendert >> fotos >> punkte;
    q.fotos = fotos;
    q.punkte = punkte;
    if (v >= 2) {
        bool hat = false;
        quint64 summe = 0;
        d >> hat >> summe;
        if (hat)
            q.pruefsumme = summe;
    }
    return d.status() == QDataStream::Ok && fotos >= 0 && punkte >= 0;
}

// Where a whole record begins at `pos` of `b`: its content's offset and length.
bool satzDa(QByteArrayView b, qsizetype pos, qsizetype &laenge)
{
    if (pos + satzkopf + 1 > b.size())
        return false;
    const auto *u = reinterpret_cast<const uchar *>(b.data() + pos);
    const quint32 n = quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
    if (n == 0 || n > groessterSatz || qsizetype(n) > b.size() - pos - satzkopf)
        return false;
    const char art = b[pos + satzkopf];
    if (art != art_kopf && art != art_punkt && art != art_entfernt && art != art_zurueck && art != art_quellsumme && art != art_seite)
        return false;
    if (pruefsumme(b.sliced(pos + satzkopf, n)) != b.sliced(pos + 4, pruefsummenlaenge))
        return false;
    laenge = qsizetype(n);
    return true;
}

// The next whole record after damage at `pos`, or −1.
qsizetype naechsterSatz(QByteArrayView b, qsizetype pos)
{
    qsizetype laenge = 0;
    for (qsizetype p = pos + 1; p + satzkopf < b.size(); ++p) {
        const char art = b[p + satzkopf];
        // Cheap tests first: the kind, then a length that fits; the checksum last.
        if ((art == art_kopf || art == art_punkt || art == art_entfernt || art == art_zurueck || art == art_quellsumme || art == art_seite)
            && b[p] == 0 && satzDa(b, p, laenge))
            return p;
    }
    return -1;
}

// The version of the first line, 0 when it is damaged, −1 when it names one we cannot read.
int versionLesen(QByteArrayView b, qsizetype &weiter)
{
    const qsizetype ende = b.first(std::min<qsizetype>(b.size(), 64)).indexOf('\n');
    const QByteArrayView zeile = ende >= 0 ? b.first(ende) : QByteArrayView();
    if (zeile.startsWith(versionText)) {
        bool ok = false;
        const int v = zeile.sliced(versionText.size()).toInt(&ok);
        if (ok) {
            weiter = ende + 1;
            return v >= 1 && v <= version ? v : -1;
        }
    }
    // Damaged: the records begin where they would after our line.
    weiter = ende >= 0 ? ende + 1 : versionText.size() + 2;
    return 0;
}

} // namespace

namespace journalsatz {

QByteArray anfang()
{
    return versionText + QByteArray::number(version) + '\n';
}

QByteArray kopf(const std::vector<journalquelle> &quellen)
{
    return gerahmt(inhalt(art_kopf, [&](QDataStream &d) {
        d << quint32(quellen.size());
        for (const journalquelle &q : quellen)
            quelleSchreiben(d, q);
    }));
}

QByteArray punkt(const journalpunkt &p)
{
    return gerahmt(inhalt(art_punkt, [&](QDataStream &d) {
        d << p.kennung << qint32(p.fotonummer) << p.horizontal << p.vertikal << p.farbe << p.mp3 << p.pcm;
    }));
}

QByteArray entfernt(quint64 kennung)
{
    return gerahmt(inhalt(art_entfernt, [&](QDataStream &d) { d << kennung; }));
}

QByteArray zurueck(quint64 kennung)
{
    return gerahmt(inhalt(art_zurueck, [&](QDataStream &d) { d << kennung; }));
}

QByteArray quellsumme(int quelle, quint64 summe)
{
    return gerahmt(inhalt(art_quellsumme, [&](QDataStream &d) { d << qint32(quelle) << summe; }));
}

QByteArray seite(const journalseite &s)
{
    return gerahmt(inhalt(art_seite, [&](QDataStream &d) {
        quelleSchreiben(d, s.datei);
        d << quint32(s.kennungen.size());
        for (quint64 k : s.kennungen)
            d << k;
    }));
}

} // namespace journalsatz

quint64 journalinhalt::quellpunkte() const
{
    quint64 m = 0;
    for (const journalquelle &q : quellen)
        m += quint64(std::max(0, q.punkte));
    return m;
}

namespace {

// A journal as its records, read one after the other, have told it so far. Each kind of record
// has its reader; false: the record's checksum fits, but its content cannot be placed.
struct journalleser
{
    journalinhalt j;
    int v = 0; // the file's version; 0 while a damaged first line leaves it open
    bool kopfGelesen = false;
    bool satzGelesen = false;
    std::map<quint64, journalpunkt> punkte;
    // Removed recordings stay readable: an undo, also after a restore, brings them back.
    std::map<quint64, journalpunkt> weg;
    std::vector<quint64> wegFolge; // in the order they were removed
    std::map<int, quint64> summen;

    bool kopf(const QByteArray &inhalt)
    {
        if (kopfGelesen)
            return true;
        // A damaged first line leaves the version open: the sources tell it.
        std::vector<journalquelle> quellen;
        for (const int versuch : v == 0 ? std::vector<int>{version, 1} : std::vector<int>{v}) {
            QDataStream k(inhalt);
            k.setVersion(QDataStream::Qt_6_4);
            qint8 a = 0;
            quint32 n = 0;
            k >> a >> n;
            quellen.clear();
            bool ok = k.status() == QDataStream::Ok && n < 1000000;
            for (quint32 i = 0; ok && i < n; ++i) {
                journalquelle q;
                ok = quelleLesen(k, q, versuch);
                quellen.push_back(std::move(q));
            }
            if (ok && k.atEnd()) {
                v = versuch;
                j.quellen = std::move(quellen);
                kopfGelesen = true;
                break;
            }
        }
        return kopfGelesen;
    }

    bool punkt(QDataStream &d)
    {
        journalpunkt p;
        qint32 fotonummer = 0;
        d >> p.kennung >> fotonummer >> p.horizontal >> p.vertikal >> p.farbe >> p.mp3 >> p.pcm;
        p.fotonummer = fotonummer;
        const bool gut = d.status() == QDataStream::Ok;
        // A later record of the same number replaces it: the MP3 of a recording first written
        // as samples. That is no new work since the last page.
        const bool ersetzt = gut && (punkte.count(p.kennung) || weg.count(p.kennung));
        if (gut && !j.entfernt.count(p.kennung))
            punkte[p.kennung] = std::move(p);
        else if (gut)
            weg[p.kennung] = std::move(p); // finished after its removal
        j.nachLetzterSeite = j.nachLetzterSeite || (gut && !ersetzt);
        return gut;
    }

    bool entfernt(QDataStream &d)
    {
        quint64 kennung = 0;
        d >> kennung;
        if (d.status() != QDataStream::Ok)
            return false;
        if (const auto it = punkte.find(kennung); it != punkte.end()) {
            weg[kennung] = std::move(it->second);
            punkte.erase(it);
        }
        std::erase(wegFolge, kennung);
        wegFolge.push_back(kennung);
        j.entfernt.insert(kennung); // a removal may come before its recording had finished
        j.nachLetzterSeite = true;
        return true;
    }

    // An undone removal: the point comes back with its recording.
    bool zurueck(QDataStream &d)
    {
        quint64 kennung = 0;
        d >> kennung;
        if (d.status() != QDataStream::Ok)
            return false;
        if (j.entfernt.erase(kennung)) {
            if (const auto it = weg.find(kennung); it != weg.end()) {
                punkte[kennung] = std::move(it->second);
                weg.erase(it);
            }
            std::erase(wegFolge, kennung);
            j.nachLetzterSeite = true;
        }
        return true;
    }

    bool quellsumme(QDataStream &d)
    {
        qint32 quelle = 0;
        quint64 summe = 0;
        d >> quelle >> summe;
        if (d.status() != QDataStream::Ok)
            return false;
        summen[quelle] = summe;
        return true;
    }

    bool seite(QDataStream &d)
    {
        journalseite s;
        quint32 n = 0;
        bool gut = quelleLesen(d, s.datei, version);
        d >> n;
        for (quint32 i = 0; gut && i < n && d.status() == QDataStream::Ok; ++i) {
            quint64 k = 0;
            d >> k;
            s.kennungen.push_back(k);
        }
        gut = gut && d.status() == QDataStream::Ok && s.kennungen.size() == n;
        if (gut) {
            j.seiten.push_back(std::move(s));
            j.nachLetzterSeite = false;
        }
        return gut;
    }

    // One whole record, `inhalt` its content after the record's head. A kind this version does
    // not know is passed over.
    void satzLesen(const QByteArray &inhalt)
    {
        QDataStream d(inhalt);
        d.setVersion(QDataStream::Qt_6_4);
        qint8 art = 0;
        d >> art;
        bool gut = true;
        if (art == art_kopf)
            gut = kopf(inhalt);
        else if (art == art_punkt)
            gut = punkt(d);
        else if (art == art_entfernt)
            gut = entfernt(d);
        else if (art == art_zurueck)
            gut = zurueck(d);
        else if (art == art_quellsumme)
            gut = quellsumme(d);
        else if (art == art_seite)
            gut = seite(d);
        // A checksum that fits and content we cannot place: written by something else.
        if (!gut)
            ++j.beschaedigt;
        satzGelesen = true;
    }

    // After the last record: the checksums go to their sources, and the points are placed in the
    // order of their numbers, a source's points first.
    journalinhalt ende() &&
    {
        for (const auto &[quelle, summe] : summen)
            if (quelle >= 0 && std::size_t(quelle) < j.quellen.size())
                j.quellen[std::size_t(quelle)].pruefsumme = summe;
        const quint64 m = j.quellpunkte();
        for (auto &[kennung, p] : punkte)
            if (kennung >= m)
                j.punkte.push_back(std::move(p));
        for (quint64 kennung : j.entfernt)
            if (kennung < m)
                j.entfernteQuellpunkte.insert(kennung);
        j.entferntFolge = wegFolge;
        for (quint64 kennung : wegFolge)
            if (const auto it = weg.find(kennung); kennung >= m && it != weg.end())
                j.entfernteAufnahmen.push_back(std::move(it->second));
        return std::move(j);
    }
};

} // namespace

basis::ergebnis<journalinhalt> journalLesen(const QString &pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return basis::fehlschlagen(QStringLiteral("Die Wiederherstellungsdatei lässt sich nicht lesen (%1).").arg(f.errorString()));
    // Mapped rather than read: a journal of long recordings may hold hundreds of megabytes.
    const qint64 groesse = f.size();
    const uchar *abbild = groesse > 0 ? f.map(0, groesse) : nullptr;
    QByteArray gelesen;
    if (!abbild && groesse > 0)
        gelesen = f.readAll();
    const QByteArrayView b = abbild ? QByteArrayView(reinterpret_cast<const char *>(abbild), groesse) : QByteArrayView(gelesen);

    journalleser l;
    qsizetype pos = 0;
    l.v = versionLesen(b, pos);
    if (l.v < 0)
        return basis::fehlschlagen(QStringLiteral("Die Wiederherstellungsdatei stammt von einer neueren Version von Klangmal, die diese nicht lesen kann."));
    if (l.v == 0)
        ++l.j.beschaedigt;

    while (pos < b.size()) {
        qsizetype laenge = 0;
        if (!satzDa(b, pos, laenge)) {
            const qsizetype weiter = naechsterSatz(b, pos);
            if (weiter < 0) {
                // Nothing whole after it: the crash came in the middle of writing it.
                l.j.abgeschnitten = true;
                break;
            }
            ++l.j.beschaedigt;
            pos = weiter;
            continue;
        }
        l.satzLesen(b.sliced(pos + satzkopf, laenge).toByteArray());
        pos += satzkopf + laenge;
    }
    if (!l.kopfGelesen) {
        // Cut off in its very first write: nothing was recorded. Otherwise the sources are lost.
        if (!l.satzGelesen && l.j.beschaedigt == 0) {
            l.j.abgeschnitten = true;
            l.j.punkte.clear();
            return std::move(l.j);
        }
        if (!l.satzGelesen)
            return basis::fehlschlagen(QStringLiteral("Die Datei ist keine Wiederherstellungsdatei von Klangmal."));
        return basis::fehlschlagen(QStringLiteral("Der Anfang der Wiederherstellungsdatei ist beschädigt: Ihre Kommentare lassen sich keinem Bild mehr zuordnen."));
    }
    return std::move(l).ende();
}

QByteArray journalBytes(const std::vector<journalquelle> &quellen, const std::vector<journalpunkt> &punkte,
                        const std::set<quint64> &entfernt)
{
    QByteArray b = journalsatz::anfang() + journalsatz::kopf(quellen);
    b += journalsatz::kopf(quellen);
    for (const journalpunkt &p : punkte)
        b += journalsatz::punkt(p);
    for (quint64 e : entfernt)
        b += journalsatz::entfernt(e);
    return b;
}

QString journalordner()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("wiederherstellung"));
}

QString beiseitelegen(const QString &pfad)
{
    const qint64 groesse = QFileInfo(pfad).size();
    for (int n = 1; n < 1000; ++n) {
        const QString kopie = n == 1 ? pfad + QStringLiteral(".beschaedigt") : QStringLiteral("%1.%2.beschaedigt").arg(pfad).arg(n);
        if (QFile::exists(kopie)) {
            // Kept already at an earlier start that ended before an answer.
            if (QFileInfo(kopie).size() == groesse)
                return kopie;
            continue;
        }
        return QFile::copy(pfad, kopie) ? kopie : QString();
    }
    return {};
}

QString quelleVeraendert(const journalquelle &q)
{
    const QFileInfo info(q.pfad);
    if (!info.exists())
        return QStringLiteral("gibt es nicht mehr");
    if (info.size() == q.groesse && info.lastModified().toMSecsSinceEpoch() == q.geaendert)
        return {};
    // Touched, or copied back: its bytes decide.
    if (q.pruefsumme && info.size() == q.groesse && basis::dateiPruefsumme(q.pfad) == q.pruefsumme)
        return {};
    return QStringLiteral("wurde seither verändert");
}

bool seiteEinerAnderenSitzung(const QString &ordner, const QString &eigenes, const QString &seite)
{
    const QFileInfo ziel(seite);
    if (!ziel.exists())
        return false;
    const QDir d(ordner);
    for (const QString &name : d.entryList({QStringLiteral("*.journal")}, QDir::Files)) {
        const QString pfad = d.filePath(name);
        if (QFileInfo(pfad) == QFileInfo(eigenes))
            continue;
        const basis::ergebnis<journalinhalt> j = journalLesen(pfad);
        if (!j)
            continue;
        for (const journalseite &s : j->seiten)
            if (QFileInfo(s.datei.pfad) == ziel && quelleVeraendert(s.datei).isEmpty())
                return true;
    }
    return false;
}

bool altesJournalErsetzen(verwaistesjournal &alt)
{
    if (!alt.rest.isEmpty()) {
        // What could not come back stays, as a journal of its own under the old name.
        QSaveFile rest(alt.pfad);
        if (!rest.open(QIODevice::WriteOnly) || rest.write(alt.rest) != alt.rest.size() || !basis::festschreiben(rest))
            return false;
    } else {
        QFile::remove(alt.pfad);
    }
    basis::plattform::ordnerAufDiePlatte(QFileInfo(alt.pfad).absolutePath());
    alt.sperre.reset();
    return true;
}

namespace {

// Everything in the journal is in the last page it wrote, and that page is still as written.
bool gesichert(const journalinhalt &j)
{
    return !j.seiten.empty() && !j.nachLetzterSeite && quelleVeraendert(j.seiten.back().datei).isEmpty();
}

// Work that no page holds: recordings, or removals of the sources' points, or changes since the
// last page (the page itself may be gone).
bool ungesichert(const journalinhalt &j)
{
    const bool etwas = !j.punkte.empty() || !j.entfernteQuellpunkte.empty() || (!j.seiten.empty() && j.nachLetzterSeite);
    return etwas && !gesichert(j);
}

} // namespace

std::vector<verwaistesjournal> verwaisteJournale(const QString &ordner, QStringList *hinweise)
{
    std::vector<verwaistesjournal> verwaist;
    const QDir d(ordner);
    const QStringList namen = d.entryList({QStringLiteral("*.journal")}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QString &name : namen) {
        const QString pfad = d.filePath(name);
        std::shared_ptr<QLockFile> sperre;
        switch (basis::sperre::uebernehmen(d.filePath(name.chopped(8) + QStringLiteral(".lock")), sperre)) {
        case basis::sperre::stand::gehalten:
            continue; // its session is running
        case basis::sperre::stand::genommen:
        case basis::sperre::stand::unmoeglich: // a full disk: offered all the same
            break;
        }
        const basis::ergebnis<journalinhalt> gelesen = journalLesen(pfad);
        const int beschaedigt = gelesen ? gelesen->beschaedigt : 0;
        if (!gelesen || beschaedigt > 0) {
            // Not removed, whatever the answer: a copy stays where no start offers it.
            const QString kopie = beiseitelegen(pfad);
            const QString wo = kopie.isEmpty() ? QStringLiteral("Sie bleibt als „%1“ liegen.").arg(QDir::toNativeSeparators(pfad))
                                               : QStringLiteral("Sie ist als „%1“ aufbewahrt.").arg(QDir::toNativeSeparators(kopie));
            if (hinweise)
                *hinweise << (!gelesen ? gelesen.satz() + u' ' + wo
                                       : QStringLiteral("Die Wiederherstellungsdatei „%1“ ist beschädigt; angeboten wird, was sich "
                                                        "daraus lesen ließ. %2").arg(QDir::toNativeSeparators(pfad), wo));
            if (!gelesen) {
                if (!kopie.isEmpty())
                    QFile::remove(pfad);
                continue;
            }
        }
        if (!ungesichert(*gelesen)) {
            // Nothing that a page does not hold.
            QFile::remove(pfad);
            continue;
        }
        verwaist.push_back({pfad, std::move(sperre), beschaedigt > 0});
    }
    // The locks of sessions that are gone and left no journal.
    for (const QString &name : d.entryList({QStringLiteral("*.lock")}, QDir::Files)) {
        if (QFile::exists(d.filePath(name.chopped(5) + QStringLiteral(".journal"))))
            continue;
        std::shared_ptr<QLockFile> sperre;
        if (basis::sperre::uebernehmen(d.filePath(name), sperre) == basis::sperre::stand::genommen)
            sperre.reset(); // unlocking removes the file
    }
    return verwaist;
}

} // namespace erhalt
