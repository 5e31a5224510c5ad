#include "start/dateiwoerter.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace start {

namespace {

bool gueltigesUtf8(const QByteArray &wort)
{
    return QString::fromUtf8(wort).toUtf8() == wort;
}

#ifdef Q_OS_UNIX
// The working directory as the bytes the system has (Qt's own form would be decoded, too).
QByteArray arbeitsordner()
{
    QByteArray puffer(PATH_MAX, '\0');
    while (!::getcwd(puffer.data(), size_t(puffer.size()))) {
        if (errno != ERANGE)
            return {};
        puffer.resize(puffer.size() * 2);
    }
    return QByteArray(puffer.constData());
}

// The link's name: the readable last part of the word, short enough for one name on disk (each
// replaced byte takes three in UTF-8); the ending is kept, it tells the media type.
QString verweisname(const QByteArray &wort)
{
    QString name = QString::fromUtf8(wort.mid(wort.lastIndexOf('/') + 1));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("datei");
    const qsizetype punkt = name.lastIndexOf(u'.');
    QString endung = punkt > 0 ? name.mid(punkt) : QString();
    QString stamm = name.left(name.size() - endung.size());
    if (endung.toUtf8().size() > NAME_MAX / 2)
        endung.clear();
    while (!stamm.isEmpty() && (stamm + endung).toUtf8().size() > NAME_MAX) {
        stamm.chop(1);
        if (!stamm.isEmpty() && stamm.back().isHighSurrogate())
            stamm.chop(1);
    }
    return stamm.isEmpty() ? QStringLiteral("datei") + endung : stamm + endung;
}
#endif

} // namespace

dateiwoerter::dateiwoerter(const std::vector<QByteArray> &woerter)
{
    for (std::size_t k = 0; k < woerter.size(); ++k) {
        const QByteArray &wort = woerter[k];
        const QString text = QString::fromUtf8(wort);
        const QString verweis = gueltigesUtf8(wort) ? QString() : verweisAnlegen(qsizetype(k), wort);
        if (verweis.isEmpty()) {
            // Without a link the picture is reported as missing, under its readable name.
            pfadliste.push_back(text);
            continue;
        }
        pfadliste.push_back(verweis);
        lesbar.insert(verweis, text);
    }
}

QString dateiwoerter::anzeigename(const QString &pfad) const
{
    return lesbar.value(pfad, pfad);
}

QString dateiwoerter::verweisAnlegen(qsizetype nummer, const QByteArray &wort)
{
#ifndef Q_OS_UNIX
    // Elsewhere file names are not bytes; such a word is reported under its readable name.
    Q_UNUSED(nummer);
    Q_UNUSED(wort);
    return {};
#else
    if (!ordner)
        ordner = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/klangmal-XXXXXX"));
    if (!ordner->isValid())
        return {};
    // One folder per word: two words may read alike once their odd bytes are replaced.
    const QString unterordner = ordner->filePath(QString::number(nummer));
    if (!QDir().mkdir(unterordner))
        return {};
    QByteArray ziel = wort;
    if (!wort.startsWith('/')) {
        const QByteArray hier = arbeitsordner();
        if (hier.isEmpty())
            return {};
        ziel = hier + '/' + wort;
    }
    const QString verweis = unterordner + u'/' + verweisname(wort);
    if (::symlink(ziel.constData(), QFile::encodeName(verweis).constData()) != 0)
        return {};
    return verweis;
#endif
}

} // namespace start
