#include "erhalt/journal.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>

#include <algorithm>
#include <map>

namespace {

// A record: its length and a checksum of its content, then the content, whose first byte names
// its kind. A record cut off or damaged ends the reading; everything before it stands.
constexpr char art_kopf = 'K';
constexpr char art_punkt = 'P';
constexpr char art_entfernt = 'E';
constexpr int pruefsummenlaenge = 16;
// No record comes near this: a two-minute recording is a few MB as MP3, five as samples.
constexpr quint32 groessterSatz = 64u << 20;

QByteArray pruefsumme(const QByteArray &inhalt)
{
    return QCryptographicHash::hash(inhalt, QCryptographicHash::Md5);
}

QByteArray satz(const QByteArray &inhalt)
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

} // namespace

namespace journalsatz {

QByteArray anfang()
{
    return QByteArrayLiteral("Klangmal-Wiederherstellung 1\n");
}

QByteArray kopf(const std::vector<journalquelle> &quellen)
{
    return satz(inhalt(art_kopf, [&](QDataStream &d) {
        d << quint32(quellen.size());
        for (const journalquelle &q : quellen)
            d << q.pfad << q.groesse << q.geaendert << qint32(q.fotos) << qint32(q.punkte);
    }));
}

QByteArray punkt(const journalpunkt &p)
{
    return satz(inhalt(art_punkt, [&](QDataStream &d) {
        d << p.kennung << qint32(p.fotonummer) << p.horizontal << p.vertikal << p.farbe << p.mp3 << p.pcm;
    }));
}

QByteArray entfernt(quint64 kennung)
{
    return satz(inhalt(art_entfernt, [&](QDataStream &d) { d << kennung; }));
}

} // namespace journalsatz

journalinhalt journalLesen(const QString &pfad)
{
    journalinhalt j;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
        j.fehler = QStringLiteral("Die Wiederherstellungsdatei lässt sich nicht lesen (%1).").arg(f.errorString());
        return j;
    }
    const QByteArray anfang = journalsatz::anfang();
    if (f.read(anfang.size()) != anfang) {
        j.fehler = QStringLiteral("Die Datei ist keine Wiederherstellungsdatei von Klangmal.");
        return j;
    }

    bool kopfGelesen = false;
    std::map<quint64, journalpunkt> punkte;
    std::set<quint64> entfernt; // a removal may come before its recording had finished
    for (;;) {
        const QByteArray laengeBytes = f.read(4);
        if (laengeBytes.isEmpty())
            break; // the end, cleanly between records
        QDataStream ld(laengeBytes);
        quint32 laenge = 0;
        ld >> laenge;
        if (laengeBytes.size() < 4 || laenge > groessterSatz || laenge > quint64(f.size() - f.pos())) {
            j.abgeschnitten = true;
            break;
        }
        const QByteArray summe = f.read(pruefsummenlaenge);
        const QByteArray inhalt = f.read(laenge);
        if (summe.size() < pruefsummenlaenge || inhalt.size() < qsizetype(laenge) || pruefsumme(inhalt) != summe) {
            j.abgeschnitten = true;
            break;
        }
        QDataStream d(inhalt);
        d.setVersion(QDataStream::Qt_6_4);
        qint8 art = 0;
        d >> art;
        if (art == art_kopf && !kopfGelesen) {
            quint32 n = 0;
            d >> n;
            for (quint32 i = 0; i < n && d.status() == QDataStream::Ok; ++i) {
                journalquelle q;
                qint32 fotos = 0, punkteZahl = 0;
                d >> q.pfad >> q.groesse >> q.geaendert >> fotos >> punkteZahl;
                q.fotos = fotos;
                q.punkte = punkteZahl;
                j.quellen.push_back(std::move(q));
            }
            kopfGelesen = true;
        } else if (art == art_punkt && kopfGelesen) {
            journalpunkt p;
            qint32 fotonummer = 0;
            d >> p.kennung >> fotonummer >> p.horizontal >> p.vertikal >> p.farbe >> p.mp3 >> p.pcm;
            p.fotonummer = fotonummer;
            if (d.status() == QDataStream::Ok && !entfernt.count(p.kennung))
                punkte[p.kennung] = std::move(p);
        } else if (art == art_entfernt && kopfGelesen) {
            quint64 kennung = 0;
            d >> kennung;
            if (d.status() == QDataStream::Ok) {
                punkte.erase(kennung);
                entfernt.insert(kennung);
            }
        } else {
            // A checksum that fits and content we cannot place: written by something else.
            j.fehler = QStringLiteral("Die Wiederherstellungsdatei ist beschädigt.");
            break;
        }
        if (d.status() != QDataStream::Ok) {
            j.fehler = QStringLiteral("Die Wiederherstellungsdatei ist beschädigt.");
            break;
        }
    }
    if (!kopfGelesen && j.fehler.isEmpty())
        j.abgeschnitten = true;
    // Points are placed in the order of their numbers; a source's points come first.
    quint32 quellpunkte = 0;
    for (const journalquelle &q : j.quellen)
        quellpunkte += quint32(std::max(0, q.punkte));
    for (auto &[kennung, p] : punkte)
        if (kennung >= quellpunkte)
            j.punkte.push_back(std::move(p));
    for (quint64 kennung : entfernt)
        if (kennung < quellpunkte)
            j.entfernteQuellpunkte.insert(kennung);
    return j;
}

QString journalordner()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("wiederherstellung"));
}

std::vector<verwaistesjournal> verwaisteJournale(const QString &ordner)
{
    std::vector<verwaistesjournal> ergebnis;
    const QDir d(ordner);
    const QStringList namen = d.entryList({QStringLiteral("*.journal")}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QString &name : namen) {
        const QString pfad = d.filePath(name);
        auto sperre = std::make_shared<QLockFile>(d.filePath(name.chopped(8) + QStringLiteral(".lock")));
        sperre->setStaleLockTime(0);
        if (!sperre->tryLock(0))
            continue; // its session is running
        const journalinhalt j = journalLesen(pfad);
        if (j.punkte.empty() && j.entfernteQuellpunkte.empty()) {
            // Nothing recorded that a save did not keep: nothing to offer.
            QFile::remove(pfad);
            continue;
        }
        ergebnis.push_back({pfad, std::move(sperre)});
    }
    return ergebnis;
}
