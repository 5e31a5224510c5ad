#pragma once

#include "basis/pruefsumme.h"

#include <QIODevice>

class QFileDevice;

namespace seite {

// Passes writes on to a file and has the system start writing what is finished to the disk
// every few megabytes, so that the sync at the end (QSaveFile's commit) waits for the last few
// only, not for the whole page.
class dateistrom : public QIODevice
{
public:
    explicit dateistrom(QFileDevice &datei, qint64 abschnitt = 8 << 20);

    quint64 pruefsummeGeschrieben() const { return summe.wert(); } // of every byte passed on

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *daten, qint64 n) override;

private:
    QFileDevice &d;
    qint64 abschnitt;
    qint64 geschrieben = 0;
    qint64 angestossen = 0;
    basis::pruefsumme summe;
};

} // namespace seite
