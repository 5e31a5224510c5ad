#include "fenster/leinwand.h"

#include "bild/bildspeicher.h"
#include "modell/geometrie.h"
#include "modell/kommentartasten.h"
#include "modell/sitzung.h"
#include "modell/spaltenansicht.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

// A photo still being decoded: a calm grey, not the window's background.
const QColor platzhalter(0x9a, 0x9a, 0x9a);

} // namespace

leinwand::leinwand(const sitzung &s, const spaltenansicht &v, bildspeicher &bilder, QWidget *parent)
    : QWidget(parent), s(s), v(v), bilder(bilder)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

std::vector<int> leinwand::sichtbareFotos() const
{
    std::vector<int> sichtbar;
    long long oben = v.shift;
    for (size_t k = 0; k < v.hoehen.size(); ++k) {
        const long long unten = oben + v.hoehen[k];
        if (unten > 0 && oben < height())
            sichtbar.push_back(int(k));
        oben = unten + 1;
    }
    return sichtbar;
}

bildansicht leinwand::ansicht() const
{
    bildansicht a;
    a.breite = v.hoehen.empty() ? 0 : v.breite;
    a.hoehen = v.hoehen;
    a.shift = v.shift;
    a.fensterhoehe = height();
    a.dpr = devicePixelRatioF();
    gemeldet = a.dpr;
    return a;
}

void leinwand::paintEvent(QPaintEvent *event)
{
    QPainter maler(this);
    maler.fillRect(event->rect(), palette().window());
    const QRect band = event->rect();
    const qreal dpr = devicePixelRatioF();
    if (dpr != gemeldet && gemeldet != 0)
        QTimer::singleShot(0, this, &leinwand::verhaeltnisGeaendert);
    long long oben = v.shift;
    for (size_t k = 0; k < v.hoehen.size(); ++k) {
        const int hoch = v.hoehen[k];
        if (oben + hoch > band.top() && oben <= band.bottom()) {
            const QRectF ziel(0, double(oben), v.breite, hoch);
            const bildspeicher::darstellung &d = bilder.bild(int(k));
            const QSize geraet = bildspeicher::geraetegroesse(v.breite, hoch, dpr);
            const bool passend = !d.scharf.isNull() && d.scharfGroesse == geraet;
            const bool ganz = !d.scharf.isNull() && d.scharfVon == 0 && d.scharf.height() == d.scharfGroesse.height();
            if (!passend && ganz) {
                // A copy from before a change of width stands in, scaled, until the new one arrives.
                maler.drawImage(ziel, d.scharf);
            } else {
                if (!passend || !ganz) {
                    if (d.vorschau.isNull())
                        maler.fillRect(ziel, platzhalter);
                    else
                        maler.drawImage(ziel, d.vorschau); // unsmoothed: it stands in only until the sharp copy
                }
                // The copy has the screen's ratio set: one of its pixels is one device pixel.
                if (passend)
                    maler.drawImage(QPointF(0, double(oben) + d.scharfVon / dpr), d.scharf);
            }
        }
        oben += hoch + 1;
    }

    const int r = punktradius(v);
    maler.setRenderHint(QPainter::Antialiasing);
    maler.setPen(QPen(Qt::black, 3));
    for (int i = 0; i < s.p.anzahl(); ++i) {
        const long long x = l2ax(v, s.p, i);
        const long long y = l2ay(v, s.p, i);
        if (x + r + 2 < band.left() || x - r - 2 > band.right() || y + r + 2 < band.top() || y - r - 2 > band.bottom())
            continue;
        maler.setBrush(QColor(fuellung(s.p, v, i)));
        maler.drawEllipse(QRectF(double(x - r), double(y - r), 2.0 * r, 2.0 * r));
    }
    if (!gemalt) {
        gemalt = true;
        QTimer::singleShot(0, this, &leinwand::erstesBild);
    }
}
