#pragma once

#include <QString>
#include <QStringList>

class QApplication;

// Builds the working window for the pictures, runs it until it is closed and every recording
// worker has ended. Returns the exit status (2 when none of the pictures can be opened).
int arbeitsfensterAusfuehren(QApplication &app, const QStringList &bilder, const QString &konverter);
