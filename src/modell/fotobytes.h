#pragma once

#include "basis/ergebnis.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

class QLockFile;

namespace modell {

// Where the bytes of photos without a file of their own (those a feedback page held) lie while
// the program runs: one file in a private folder of the system's temporary location, the photos
// one after the other. Keeping hundreds of megabytes of photos out of memory costs one write
// while the page is read and one read whenever a photo is decoded or written again.
//
// Every page read of the program shares one storage per place, made at its first photo: a page
// read makes no folder, lock or file of its own (under Wine each is a round trip through its
// server, tens of milliseconds a page). When no photo refers to it any more, the next page starts
// its file over; the folder goes when the program ends, or with the last photo that outlives it.
//
// The file stays open for the storage's life and is read through that handle: a cleaner of the
// temporary folder that removes it meanwhile takes nothing from the running program (on Windows
// the open file cannot be removed at all). The folder holds the session's lock, so that a later
// start removes the folders of sessions that were killed (resteEntfernen).
class fotoablage
{
public:
    // A storage of its own in `ordner` (by default the temporary location).
    static basis::ergebnis<std::shared_ptr<fotoablage>> anlegen(const QString &ordner = {});
    // The program's shared storage in `ordner`, made now if there is none; emptied when no photo
    // refers to it.
    static basis::ergebnis<std::shared_ptr<fotoablage>> gemeinsame(const QString &ordner);

    QString pfad() const { return datei.fileName(); }

    // Removes the storages in `ordner` whose sessions are gone (by default in the temporary
    // location and the user's cache, the places a page's photos go); the number removed.
    static int resteEntfernen(const QString &ordner = {});

    fotoablage(const fotoablage &) = delete;
    fotoablage &operator=(const fotoablage &) = delete;
    ~fotoablage();

private:
    explicit fotoablage(const QString &ort);
    friend class fotoablageschreiber;
    friend class fotobytes;
    QTemporaryDir ordner;
    std::shared_ptr<QLockFile> sperre;
    mutable std::mutex zugriff; // one seek and read or write at a time on the one handle
    mutable QFile datei;
    qint64 ende = 0; // bytes written so far
};

// Where one photo's bytes lie: immutable once made, cheap to copy, shared by every copy of the
// photo. Empty (no storage) for a photo read from its own file.
class fotobytes
{
public:
    fotobytes() = default;

    explicit operator bool() const { return ablage || speicher; }
    qint64 groesse() const { return laenge; }

    // The bytes, read from the storage now. A photo without storage has none.
    basis::ergebnis<QByteArray> lesen() const;
    // The first up to n bytes.
    basis::ergebnis<QByteArray> anfang(qint64 n) const;

private:
    friend class fotoablageschreiber;
    fotobytes(std::shared_ptr<const fotoablage> a, qint64 v, qint64 l) : ablage(std::move(a)), von(v), laenge(l) {}
    explicit fotobytes(std::shared_ptr<const QByteArray> b) : speicher(std::move(b)), laenge(speicher->size()) {}
    basis::ergebnis<QByteArray> lesenAb(qint64 n) const;

    std::shared_ptr<const fotoablage> ablage;
    std::shared_ptr<const QByteArray> speicher; // held in memory: no place on disk took them
    qint64 von = 0;
    qint64 laenge = 0;
};

// Puts photos' bytes into a storage, one after another; only the one who reads the page writes.
// Where the temporary location takes no more (full, or no folder can be made there), the photos
// go to the user's cache folder, and where that fails too, into memory up to `speichergrenze`
// bytes: an intact page never opens with photos missing for want of a place to put them.
class fotoablageschreiber
{
public:
    // `orte`: the folders to try, in order; by default the temporary location, then the cache.
    explicit fotoablageschreiber(QStringList orte = {}, qint64 speichergrenze = qint64(1) << 30);

    // Appends the bytes and says where they lie; fails (art ort) only when no folder takes them
    // and memory is at its bound, with a sentence naming the temporary location.
    basis::ergebnis<fotobytes> ablegen(QByteArrayView bytes);

private:
    basis::ergebnis<fotobytes> aufPlatte(QByteArrayView bytes);

    QStringList orte;
    qsizetype ort = 0; // the first of `orte` still worth trying
    qint64 grenze;
    qint64 imSpeicher = 0;
    QString ersterGrund; // why the temporary location refused, for the message
    std::shared_ptr<fotoablage> ablage;
};

} // namespace modell
