#pragma once

#include "start/wiederherstellungsangebot.h"

#include <QString>
#include <QStringList>

#include <functional>

class QApplication;

namespace start {

class endeanfrage;

// Builds the working window for the pictures and pages, runs it until it is closed and every
// recording worker has ended. A page gives its photos and points, as if they had just been
// recorded. Returns the exit status (2 when nothing of the words can be opened).
// `anzeigename` turns a path of `bilder` into the name a message shows; without it, the path.
// With journals to restore, their photos and points come first, as unsaved work, and the
// pictures after them; when nothing of them can be opened and no picture is named, the
// instruction window opens instead.
// `ausAnleitung`: the pictures were chosen in the instruction window, which comes back when none
// of them opens.
int arbeitsfensterAusfuehren(QApplication &app, const endeanfrage &ende, const QStringList &bilder, const QString &konverter,
                             const std::function<QString(const QString &)> &anzeigename = {},
                             wiederherstellungsangebot wieder = {}, bool ausAnleitung = false);

// The instruction window until it is closed. Pictures and pages chosen with „Bilder öffnen…“ or
// Strg+O, or dropped onto it, open the working window exactly as the same words on the command
// line would; a drop's folder or address that is no local file gets a message.
int anleitungAusfuehren(QApplication &app, const endeanfrage &ende, const QString &konverter);

} // namespace start
