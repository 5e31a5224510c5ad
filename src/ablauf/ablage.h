#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The ways files come in besides the command line: what a drop brings and what the file dialogs
// offer. Decided here, without a widget; the windows only hand over what they got.

namespace ablauf {

// A drop: the local files it named, in its order, and one German message for what it named that
// cannot be opened (a folder, an address that is no local file); empty when there is nothing.
struct abgelegt
{
    QStringList pfade;
    QString meldung;
};
abgelegt ablageAuswerten(const QList<QUrl> &urls);

// The open dialog's filters, the first chosen: everything Klangmal opens, its pages, all files.
QStringList oeffnenFilter();
// The save dialog's filter and the ending it adds to a name without one.
QString speichernFilter();
inline constexpr auto seitenendung = u"html";

} // namespace ablauf
