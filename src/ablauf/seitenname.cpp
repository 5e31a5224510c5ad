#include "ablauf/seitenname.h"

#include "basis/groessentext.h"
#include "basis/plattform.h"

#include <QDir>
#include <QFileInfo>

namespace ablauf {

namespace {

// U+2060 WORD JOINER: no line break on either side, and nothing to see or to read aloud.
constexpr char16_t verbinder = u'\u2060';

// The text with a word joiner between every two characters and its spaces unbreakable: a label
// may wrap the notice only where it is not.
QString unzerbrechlich(const QString &text)
{
    QString aus;
    aus.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0 && !text[i].isLowSurrogate())
            aus += verbinder;
        aus += text[i] == u' ' ? QChar(u'\u00a0') : text[i];
    }
    return aus;
}

} // namespace

QString vorgeschlagenerSeitenname(const QString &ersteDatei, bool ausSeite)
{
    if (ersteDatei.isEmpty())
        return QString::fromUtf16(standardSeitenname);
    const QFileInfo datei(ersteDatei);
    if (ausSeite)
        return mitSeitenendung(datei.fileName());
    QString ordner = QDir(datei.absolutePath()).dirName();
    // Characters no Windows name may hold, and the control characters, become hyphens: the page
    // travels to receivers on every system.
    for (QChar &c : ordner)
        if (c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c))
            c = u'-';
    ordner = ordner.trimmed();
    while (ordner.endsWith(u'.'))
        ordner.chop(1); // Windows drops a trailing dot
    if (ordner.isEmpty() || ordner == QStringLiteral("-"))
        return QString::fromUtf16(standardSeitenname);
    return QStringLiteral("feedback-%1.html").arg(ordner);
}

QString mitSeitenendung(const QString &pfad)
{
    const QString endung = QFileInfo(pfad).suffix().toLower();
    if (endung == QStringLiteral("html") || endung == QStringLiteral("htm"))
        return pfad;
    return pfad + QStringLiteral(".html");
}

QString fenstertitel(const QString &seitenname)
{
    return QStringLiteral("%1[*] – Klangmal").arg(seitenname);
}

QString gespeichertText(const QString &pfad, qint64 groesse)
{
    const QFileInfo seite(pfad);
    return QStringLiteral("Gespeichert: %1 (%2) in %3")
        .arg(unzerbrechlich(seite.fileName()), unzerbrechlich(basis::groesseText(groesse)),
             unzerbrechlich(basis::plattform::ordnerFuerMenschen(seite.absolutePath())));
}

} // namespace ablauf
