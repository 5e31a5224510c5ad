#pragma once

#include "basis/ergebnis.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Where the bytes of photos without a file of their own (those a feedback page held) lie while
// the program runs: one file in a private folder of the system's temporary location, the photos
// one after the other. Keeping hundreds of megabytes of photos out of memory costs one write
// while the page is read and one read whenever a photo is decoded or written again. The folder
// goes when the last photo that refers to it goes.
class fotoablage
{
public:
    static ergebnis<std::shared_ptr<fotoablage>> anlegen();

    QString pfad() const { return datei; }

    fotoablage(const fotoablage &) = delete;
    fotoablage &operator=(const fotoablage &) = delete;

private:
    fotoablage();
    friend class fotoablageschreiber;
    QTemporaryDir ordner;
    QString datei;
    qint64 ende = 0; // bytes written so far
};

// Where one photo's bytes lie: immutable once made, cheap to copy, shared by every copy of the
// photo. Empty (no storage) for a photo read from its own file.
class fotobytes
{
public:
    fotobytes() = default;

    explicit operator bool() const { return bool(ablage); }
    qint64 groesse() const { return laenge; }

    // The bytes, read from the storage now. A photo without storage has none.
    ergebnis<QByteArray> lesen() const;
    // The first up to n bytes.
    ergebnis<QByteArray> anfang(qint64 n) const;

private:
    friend class fotoablageschreiber;
    fotobytes(std::shared_ptr<const fotoablage> a, qint64 v, qint64 l) : ablage(std::move(a)), von(v), laenge(l) {}
    ergebnis<QByteArray> lesenAb(qint64 n) const;

    std::shared_ptr<const fotoablage> ablage;
    qint64 von = 0;
    qint64 laenge = 0;
};

// Puts photos' bytes into a storage, one after another; only the one who reads the page writes.
class fotoablageschreiber
{
public:
    // Makes the storage with the first photo.
    fotoablageschreiber() = default;

    // Appends the bytes and says where they lie; fails when they cannot be written (the folder
    // cannot be made, the disk is full).
    ergebnis<fotobytes> ablegen(QByteArrayView bytes);

private:
    std::shared_ptr<fotoablage> ablage;
};
