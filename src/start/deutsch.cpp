/*
 * Sets German as the default locale, then installs Qt's German texts; when these cannot be loaded,
 * the locale stays set and the caller gets null.
 */
#include "start/deutsch.h"

#include "basis/meldung.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>

namespace start {

std::unique_ptr<QTranslator> deutschLaden(QCoreApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto t = std::make_unique<QTranslator>();
    const QString ordner = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!t->load(QStringLiteral("qtbase_de"), ordner)) {
        basis::fehlerMelden(QStringLiteral("Qts deutsche Übersetzung „%1“ fehlt; manche Knöpfe und Dialoge zeigen englische Texte. "
                                    "Sie kommt mit dem Paket qt6-translations-l10n.")
                         .arg(QDir::toNativeSeparators(QDir(ordner).filePath(QStringLiteral("qtbase_de.qm")))));
        return nullptr;
    }
    // The application does not own the translator, and destroying it takes the texts away, so the
    // caller must keep the pointer.
    app.installTranslator(t.get());
    return t;
}

} // namespace start
