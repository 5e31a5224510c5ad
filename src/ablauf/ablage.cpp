/*
 * Sorts what was dropped on a window into files to open and things to refuse, and builds the
 * filter texts for the file dialogs. A drop is split in one pass; the refused folders and
 * addresses then become a single message, which is reported before the usable paths are returned.
 * Nothing is kept between calls.
 */
#include "ablauf/ablage.h"

#include "basis/dateiart.h"
#include "basis/meldung.h"

#include <QDir>

namespace ablauf {

namespace {

// Each name begins with its own line break, so the list can follow directly on a heading that ends
// in a colon.
QString liste(const QStringList &namen)
{
    QString text;
    for (const QString &n : namen)
        text += QStringLiteral("\n• ") + n;
    return text;
}

} // namespace

QStringList ablageAnnehmen(const QList<QUrl> &urls, const std::function<void(const QString &text, bool dateienFolgen)> &zeigen)
{
    QStringList pfade, ordner, fern;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile()) {
            fern << url.toDisplayString();
            continue;
        }
        const QString pfad = url.toLocalFile();
        // Only folders are held back here; whatever else has a local path is passed on without a
        // look at its type.
        if (basis::dateiartVon(pfad) == basis::dateiart::ordner)
            ordner << QDir::toNativeSeparators(pfad);
        else
            pfade << pfad; // a file gone meanwhile is named when it is opened, as at the start
    }
    QStringList saetze;
    if (!ordner.isEmpty())
        saetze << (ordner.size() == 1 ? QStringLiteral("Dieser Ordner lässt sich nicht öffnen:") : QStringLiteral("Diese Ordner lassen sich nicht öffnen:"))
                      + liste(ordner)
                      + QStringLiteral("\n\nKlangmal öffnet Bilder und Feedback-Seiten, keine Ordner. Öffnen Sie den Ordner im Dateimanager, "
                                       "markieren Sie die Bilder darin und ziehen Sie sie hierher.");
    if (!fern.isEmpty())
        saetze << (fern.size() == 1 ? QStringLiteral("Diese Adresse ist keine Datei auf diesem Rechner:") : QStringLiteral("Diese Adressen sind keine Dateien auf diesem Rechner:"))
                      + liste(fern)
                      + QStringLiteral("\n\nSpeichern Sie das Bild zuerst, etwa aus dem Browser, und ziehen Sie dann die Datei hierher.");
    // At most one message per drop: a folder, a web address and a.jpg give two paragraphs with a
    // blank line between, `zeigen` gets true, and a.jpg is returned. With nothing refused,
    // `zeigen` is not called.
    if (!saetze.isEmpty()) {
        const QString text = saetze.join(QStringLiteral("\n\n"));
        basis::fehlerMelden(text);
        zeigen(text, !pfade.isEmpty());
    }
    return pfade;
}

namespace {

// A camera's „IMG_0001.JPG“ as well as „a.jpg“: not every dialog compares names without case.
QString muster(std::initializer_list<const char *> endungen)
{
    QStringList m;
    for (const char *e : endungen)
        m << QStringLiteral("*.") + QLatin1String(e) << QStringLiteral("*.") + QString::fromLatin1(e).toUpper();
    // Qt expects the patterns inside a filter's brackets separated by spaces: "html" and "htm"
    // become "*.html *.HTML *.htm *.HTM".
    return m.join(u' ');
}

} // namespace

QStringList oeffnenFilter()
{
    return {QStringLiteral("Bilder und Feedback-Seiten (%1)")
                .arg(muster({"jpg", "jpeg", "jpe", "png", "gif", "webp", "tif", "tiff", "svg", "heic", "heif", "avif", "html", "htm"})),
            QStringLiteral("Feedback-Seiten (%1)").arg(muster({"html", "htm"})), QStringLiteral("Alle Dateien (*)")};
}

QString speichernFilter()
{
    return QStringLiteral("Feedback-Seite (%1)").arg(muster({"html", "htm"}));
}

} // namespace ablauf
