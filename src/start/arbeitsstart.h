#pragma once

#include "start/wiederherstellungsangebot.h"

#include <QString>
#include <QStringList>

#include <functional>

class QApplication;

// Builds the working window for the pictures and pages, runs it until it is closed and every
// recording worker has ended. A page gives its photos and points, as if they had just been
// recorded. Returns the exit status (2 when nothing of the words can be opened).
// `anzeigename` turns a path of `bilder` into the name a message shows; without it, the path.
// With journals to restore, their photos and points come first, as unsaved work, and the
// pictures after them; when nothing of them can be opened and no picture is named, the
// instruction window opens instead.
int arbeitsfensterAusfuehren(QApplication &app, const QStringList &bilder, const QString &konverter,
                             const std::function<QString(const QString &)> &anzeigename = {},
                             wiederherstellungsangebot wieder = {});
