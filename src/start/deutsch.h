#pragma once

#include <QTranslator>

#include <memory>

class QCoreApplication;

namespace start {

// Qt's own texts (standard buttons, the file dialog, context menus) in German whatever language
// the system speaks: Qt's German translation and the German locale, for the whole run. Without the
// translation (package qt6-translations-l10n) one line on stderr says so, and those texts stay English.
std::unique_ptr<QTranslator> deutschLaden(QCoreApplication &app);

} // namespace start
