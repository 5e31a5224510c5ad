#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The ways files come in besides the command line: what a drop brings and what the file dialogs
// offer. Decided here, without a widget; the windows only hand over what they got.

namespace ablauf {

// A drop onto any window of the program: what it named that cannot be opened (a folder, an
// address that is no local file) goes to stderr and, as one German message, to `zeigen`, told
// whether files follow to be opened; the local files come back in the drop's order.
QStringList ablageAnnehmen(const QList<QUrl> &urls, const std::function<void(const QString &text, bool dateienFolgen)> &zeigen);

// The open dialog's filters, the first chosen: everything Klangmal opens, its pages, all files.
QStringList oeffnenFilter();
// The save dialog's filter and the ending it adds to a name without one.
QString speichernFilter();
inline constexpr auto seitenendung = u"html";

} // namespace ablauf
