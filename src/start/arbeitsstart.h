#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QApplication;

// Builds the working window for the pictures, runs it until it is closed and every recording
// worker has ended. Returns the exit status (2 when none of the pictures can be opened).
// `anzeigename` turns a path of `bilder` into the name a message shows; without it, the path.
int arbeitsfensterAusfuehren(QApplication &app, const QStringList &bilder, const QString &konverter,
                             const std::function<QString(const QString &)> &anzeigename = {});
