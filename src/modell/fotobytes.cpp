/*
 * Stores photos' bytes one after another in a shared file and reads them back by offset and
 * length. A writer goes through its places in order, appends at `ende` and hands out a fotobytes,
 * whose shared ownership keeps the storage and its folder alive. When no place takes the bytes,
 * they stay in memory up to a bound. A seek and the read or write after it run under the storage's
 * `zugriff`, because the one handle has a single position. The lock in each folder tells a storage
 * in use from one left behind.
 */
#include "modell/fotobytes.h"

#include "basis/sperre.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <map>

namespace modell {

namespace {

// Names new folders and finds left ones in resteEntfernen, so folders made under another prefix
// would not be found.
const QString muster = QStringLiteral("klangmal-fotos-");

// Where a page's photos go when no place is named: the temporary folder, else the user's cache.
QStringList standardorte()
{
    QStringList orte{QDir::tempPath()};
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty())
        orte << cache;
    return orte;
}

// Gives the key of the shared storages too: an empty place and the temporary path given by name
// lead to the same one.
QString ortOder(const QString &ordner)
{
    return ordner.isEmpty() ? QDir::tempPath() : ordner;
}

} // namespace

// QTemporaryDir makes its folder with rights for its owner alone.
fotoablage::fotoablage(const QString &ort) : ordner(ort + u'/' + muster + QStringLiteral("XXXXXX")) {}

// The folder itself is removed by the destructor of `ordner`, which is declared first and so
// destroyed last.
fotoablage::~fotoablage()
{
    datei.close(); // before the folder goes
    sperre.reset();
}

basis::ergebnis<std::shared_ptr<fotoablage>> fotoablage::anlegen(const QString &ort)
{
    const QString wo = ortOder(ort);
    std::shared_ptr<fotoablage> a(new fotoablage(wo));
    const auto gescheitert = [&](const QString &warum) {
        return basis::fehlschlagen(QStringLiteral("Der Ordner für die Bilddaten lässt sich in „%1“ nicht anlegen (%2).")
                                .arg(QDir::toNativeSeparators(wo), warum),
                            basis::fehlschlag::art::ort);
    };
    if (!a->ordner.isValid())
        return gescheitert(a->ordner.errorString());
    // Taken before the data file is made. Until the lock file exists, resteEntfernen skips the
    // folder; once it is held, the folder counts as in use. On failure `a` is released on return
    // and its folder goes with it.
    if (basis::sperre::uebernehmen(a->ordner.filePath(QStringLiteral("sperre")), a->sperre, false) != basis::sperre::stand::genommen)
        return gescheitert(QStringLiteral("keine Sperrdatei"));
    a->datei.setFileName(a->ordner.filePath(QStringLiteral("fotos")));
    // Unbuffered, so that a full disk shows in the result of the write itself and not at some
    // later flush.
    if (!a->datei.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        return gescheitert(a->datei.errorString());
    return a;
}

basis::ergebnis<std::shared_ptr<fotoablage>> fotoablage::gemeinsame(const QString &ort)
{
    // Kept until the program ends, when every storage still held here goes with its folder.
    static std::mutex schloss;
    static std::map<QString, std::shared_ptr<fotoablage>> je;
    const std::lock_guard<std::mutex> l(schloss);
    // A place seen for the first time gets a null entry here. If anlegen fails the entry stays
    // null, and the next call tries again.
    std::shared_ptr<fotoablage> &a = je[ortOder(ort)];
    if (!a) {
        basis::ergebnis<std::shared_ptr<fotoablage>> neu = anlegen(ort);
        if (!neu)
            return neu;
        a = std::move(*neu);
        return a;
    }
    // Only this map refers to it: no photo lies there any more, and none can come meanwhile.
    if (a.use_count() == 1) {
        const std::lock_guard<std::mutex> z(a->zugriff);
        // `ende` goes back to 0 only when the file could be cut; otherwise new photos are appended
        // behind the old bytes.
        if (a->ende > 0 && a->datei.resize(0))
            a->ende = 0;
    }
    // The copy is made while `schloss` is still held, so the next caller counts it and does not
    // empty a storage just handed out.
    return a;
}

int fotoablage::resteEntfernen(const QString &ort)
{
    if (ort.isEmpty()) {
        int entfernt = 0;
        for (const QString &o : standardorte())
            entfernt += QFileInfo(o).isDir() ? resteEntfernen(o) : 0;
        return entfernt;
    }
    const QDir wo(ort);
    int entfernt = 0;
    for (const QString &name : wo.entryList({muster + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QDir rest(wo.filePath(name));
        const QString sperrpfad = rest.filePath(QStringLiteral("sperre"));
        // A folder without a lock is not known to be left behind: it stays.
        std::shared_ptr<QLockFile> s;
        if (!QFileInfo::exists(sperrpfad) || basis::sperre::uebernehmen(sperrpfad, s, false) != basis::sperre::stand::genommen)
            continue;
        // The lock was taken to learn that no session holds it. It is released first, since on
        // Windows its open file would keep the folder from being removed.
        s->unlock();
        entfernt += rest.removeRecursively() ? 1 : 0;
    }
    return entfernt;
}

fotoablageschreiber::fotoablageschreiber(QStringList o, qint64 speichergrenze) : orte(std::move(o)), grenze(speichergrenze)
{
    if (orte.isEmpty()) {
        // The first place joins the list untested; the cache folder is created if need be, because
        // QTemporaryDir makes only its own folder and no parents. A list given by the caller is
        // used as it is.
        for (const QString &o : standardorte())
            if (orte.isEmpty() || QDir().mkpath(o)) // the temporary folder is named even when it fails
                orte << o;
    }
}

// `ort` only moves forward: a place that failed once is not tried again by this writer. With all
// places used up, later calls return at once with the first reason kept.
basis::ergebnis<fotobytes> fotoablageschreiber::aufPlatte(QByteArrayView bytes)
{
    while (ort < orte.size()) {
        if (!ablage) {
            basis::ergebnis<std::shared_ptr<fotoablage>> neu = fotoablage::gemeinsame(orte[ort]);
            if (!neu) {
                if (ersterGrund.isEmpty())
                    ersterGrund = neu.satz();
                ++ort;
                continue;
            }
            ablage = std::move(*neu);
        }
        fotoablage &a = *ablage;
        // Held from reading `ende` until it has moved on: writers sharing this storage would
        // otherwise write to the same offset. With `ende` at 1000, 500 bytes get `von` 1000 and
        // leave `ende` at 1500.
        std::lock_guard<std::mutex> schloss(a.zugriff);
        // After a failed write the file may hold part of these bytes: they lie behind `ende`, unused.
        if (a.datei.seek(a.ende) && a.datei.write(bytes.data(), bytes.size()) == bytes.size()) {
            const qint64 von = a.ende;
            a.ende += bytes.size();
            return fotobytes(ablage, von, bytes.size());
        }
        if (ersterGrund.isEmpty())
            ersterGrund = QStringLiteral("Die Bilddaten lassen sich in „%1“ nicht zwischenspeichern (%2).")
                              .arg(QDir::toNativeSeparators(orte[ort]), a.datei.errorString());
        // The photos already there keep this storage; the next ones try the next place.
        ablage.reset();
        ++ort;
    }
    return basis::fehlschlagen(ersterGrund, basis::fehlschlag::art::ort);
}

basis::ergebnis<fotobytes> fotoablageschreiber::ablegen(QByteArrayView bytes)
{
    basis::ergebnis<fotobytes> platte = aufPlatte(bytes);
    if (platte)
        return platte;
    // `imSpeicher` counts what this writer has handed out and does not shrink when photos go. With
    // a bound of 1000 and 600 used, 400 more bytes still fit and 401 fail.
    if (imSpeicher + bytes.size() <= grenze) {
        imSpeicher += bytes.size();
        return fotobytes(std::make_shared<const QByteArray>(bytes.toByteArray()));
    }
    return basis::fehlschlagen(QStringLiteral("Für die Bilder der Seite ist kein Platz: %1 Geben Sie im temporären Ordner „%2“ "
                                       "Platz frei und öffnen Sie die Seite erneut.")
                            .arg(platte.satz(), QDir::toNativeSeparators(orte.value(0))),
                        basis::fehlschlag::art::ort);
}

basis::ergebnis<QByteArray> fotobytes::lesen() const
{
    return lesenAb(laenge);
}

basis::ergebnis<QByteArray> fotobytes::anfang(qint64 n) const
{
    return lesenAb(std::min(n, laenge));
}

// Both callers keep n within `laenge`, so a read does not run into the next photo's bytes. Zero or
// less gives an empty array, not a failure.
basis::ergebnis<QByteArray> fotobytes::lesenAb(qint64 n) const
{
    if (speicher)
        return speicher->left(qsizetype(std::max<qint64>(n, 0)));
    if (!ablage || n <= 0)
        return QByteArray();
    QByteArray bytes(qsizetype(n), Qt::Uninitialized);
    qint64 gelesen = 0;
    {
        std::lock_guard<std::mutex> schloss(ablage->zugriff);
        QFile &datei = ablage->datei;
        if (datei.seek(von)) {
            while (gelesen < n) {
                // One read may bring fewer bytes than asked for, so the loop goes on behind them;
                // 0 (end of file) or −1 ends it.
                const qint64 r = datei.read(bytes.data() + gelesen, n - gelesen);
                if (r <= 0)
                    break;
                gelesen += r;
            }
        }
        if (gelesen == n)
            return bytes;
        if (datei.error() != QFileDevice::NoError)
            return basis::fehlschlagen(QStringLiteral("Die Bilddaten lassen sich nicht aus dem Zwischenspeicher lesen (%1).").arg(datei.errorString()));
    }
    // The file reported no error but ended before n bytes were there.
    return basis::fehlschlagen(QStringLiteral("Die Bilddaten sind im Zwischenspeicher unvollständig."));
}

} // namespace modell
