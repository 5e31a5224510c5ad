#pragma once

#include "ablauf/startquellen.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>

namespace ablauf {

// Pictures and pages added to an open session: each batch is opened on Qt's pool, as the start's
// words are, and comes home in the order the batches were given, one after the other, so that a
// small drop after a large one still lands behind it.
class nachladen : public QObject
{
    Q_OBJECT
public:
    using oeffner = std::function<basis::ergebnis<erhalt::geoeffnetequelle>(const QString &)>;
    explicit nachladen(oeffner oeffnen = erhalt::quelleOeffnen, QObject *eltern = nullptr);

    void anfordern(const QStringList &pfade);
    bool laeuft() const { return aktiv; } // a batch is being opened or waits

Q_SIGNALS:
    // A batch opened, on this object's thread: its photos and points, and its failures.
    void geoeffnet(startquellen q);

private:
    void naechste();

    oeffner oeffnen;
    std::deque<QStringList> wartend;
    bool aktiv = false;
};

} // namespace ablauf
