/*
 * Sorts the words after the first into pages and targets, then saves the pages one by one. A page
 * that fails is reported and sets the exit status, but the rest are still tried.
 */
#include "start/versandaufruf.h"

#include "ablauf/verschicken.h"
#include "basis/groessentext.h"
#include "basis/meldung.h"
#include "seite/seitenleser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace start {

int versandAusfuehren(const std::vector<QByteArray> &woerter)
{
    QStringList seiten;
    for (std::size_t i = 1; i < woerter.size(); ++i)
        seiten << QFile::decodeName(woerter[i]);
    QStringList ziele;
    // Tested left to right, so only an existing file is examined as a page. With `a b`, a missing
    // b is the target; a recognised page b is the target only if it is the same file as
    // versandname(a).
    const bool mitZiel = seiten.size() == 2
                         && (!QFileInfo(seiten[1]).isFile() || !seite::seiteErkennen(seiten[1])
                             || ablauf::gleicheDatei(seiten[1], ablauf::versandname(seiten[0])));
    if (mitZiel) {
        // Taking the target out leaves one page and one target, so index i fits both lists below.
        ziele << seiten.takeLast();
    } else {
        for (const QString &s : seiten)
            ziele << ablauf::versandname(s);
    }
    int status = 0;
    for (qsizetype i = 0; i < seiten.size(); ++i) {
        const basis::ergebnis<ablauf::seitegespeichert> e = ablauf::seiteVerschicken(seiten[i], ziele[i]);
        if (!e) {
            basis::fehlerMelden(e.satz());
            status = 1;
            continue;
        }
        const QString groesse = basis::groesseText(e->seite.groesse);
        QString zeile = QStringLiteral("Zum Verschicken gespeichert: %1 (%2)").arg(QDir::toNativeSeparators(ziele[i]), groesse);
        if (!e->hinweis.isEmpty())
            zeile += QStringLiteral(". ") + e->hinweis;
        const QByteArray bytes = (zeile + u'\n').toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }
    std::fflush(stdout);
    return status;
}

} // namespace start
