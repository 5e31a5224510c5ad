#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace start {

// The user's words as paths that Qt opens. Qt 6 takes every file name as UTF-8 and replaces what
// is not, so a name in another encoding (say Latin-1 from an old archive) would reach no file or
// another one. Such a word is reached through a symbolic link in a private folder of this run: the
// link's target is the word's own bytes, its name the readable form of the word's last part, which
// the page and the messages about the picture show. The links live as long as this object: keep it
// for the whole run, the pictures may be read again.
class dateiwoerter
{
public:
    explicit dateiwoerter(const std::vector<QByteArray> &woerter);

    // One path per word, in order; a word that is valid UTF-8 is its own path.
    const QStringList &pfade() const { return pfadliste; }

    // The word behind one of the paths as the user may read it: bytes that are no UTF-8 are shown
    // as "�". Any other text comes back unchanged.
    QString anzeigename(const QString &pfad) const;

private:
    QString verweisAnlegen(qsizetype nummer, const QByteArray &wort);

    std::unique_ptr<QTemporaryDir> ordner;
    QStringList pfadliste;
    QHash<QString, QString> lesbar;
};

} // namespace start
