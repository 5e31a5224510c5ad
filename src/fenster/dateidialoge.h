#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

// The platform's file dialogs, opened over `eltern` and returning at once (no event loop of their
// own); the dialog deletes itself when closed and calls back only when the user chose something.

namespace fenster {

// „Bilder öffnen…“: several pictures and pages at once, with the filters of ablauf/ablage.h.
QFileDialog *bilderWaehlen(QWidget *eltern, const QString &startordner, std::function<void(const QStringList &)> gewaehlt);

// „Speichern unter…“ (and, titled so, „Zum Verschicken speichern“): name and folder of the page,
// `vorschlag` preselected; a name without ending gets „.html“. The system's dialog asks before an
// existing file is replaced.
QFileDialog *speicherortWaehlen(QWidget *eltern, const QString &vorschlag, std::function<void(const QString &)> gewaehlt,
                                const QString &titel = QStringLiteral("Speichern unter"));

} // namespace fenster
