/*
 * Paints the column of photos and the points over it from the session, keeping no positions of its
 * own. sichtbareFotos and paintEvent walk the column alike: start at the shift, then add each
 * photo's display height and one gap row. ansicht hands out the same layout and notes the device
 * pixel ratio given with it; paintEvent compares the current ratio with that note and signals a
 * difference.
 */
#include "fenster/leinwand.h"

#include "bild/bildspeicher.h"
#include "modell/geometrie.h"
#include "modell/sitzung.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

// A photo still being decoded: a calm grey, not the window's background.
const QColor platzhalter(0x9a, 0x9a, 0x9a);

} // namespace

leinwand::leinwand(const sitzung &s, bildspeicher &bilder, QWidget *parent)
    : QWidget(parent), s(s), bilder(bilder)
{
    // Qt no longer clears the background, so paintEvent has to fill the whole exposed rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

std::vector<int> leinwand::sichtbareFotos() const
{
    std::vector<int> sichtbar;
    long long oben = s.g.shift;
    for (size_t k = 0; k < s.f.foto.size(); ++k) {
        const long long unten = oben + s.f.foto[k].anzeigehoch;
        // With shift -500, a photo 500 high ends at unten = 0 and is out of view; the next one
        // starts at row 1, after the gap row.
        if (unten > 0 && oben < height())
            sichtbar.push_back(int(k));
        oben = unten + 1;
    }
    return sichtbar;
}

bildansicht leinwand::ansicht() const
{
    bildansicht a;
    a.breite = s.f.foto.empty() ? 0 : s.f.foto.front().anzeigebreit;
    a.hoehen.reserve(s.f.foto.size());
    for (const foto &f : s.f.foto)
        a.hoehen.push_back(f.anzeigehoch);
    a.shift = s.g.shift;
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
    // 0 means that ansicht has not been called yet. The signal goes through the event loop, so its
    // receivers do not run in the middle of painting; it repeats with later paints until ansicht
    // notes the new ratio.
    if (dpr != gemeldet && gemeldet != 0)
        QTimer::singleShot(0, this, &leinwand::verhaeltnisGeaendert);
    long long oben = s.g.shift;
    for (size_t k = 0; k < s.f.foto.size(); ++k) {
        const foto &f = s.f.foto[k];
        if (oben + f.anzeigehoch > band.top() && oben <= band.bottom()) {
            const QRectF ziel(0, double(oben), f.anzeigebreit, f.anzeigehoch);
            const bildspeicher::darstellung &d = bilder.bild(int(k));
            const QSize geraet = bildspeicher::geraetegroesse(f.anzeigebreit, f.anzeigehoch, dpr);
            // The sharp copy was made for exactly this size in device pixels, though it may hold
            // just a strip of the photo.
            const bool passend = !d.scharf.isNull() && d.scharfGroesse == geraet;
            const bool ganz = !d.scharf.isNull() && d.scharfVon == 0 && d.scharf.height() == d.scharfGroesse.height();
            if (!passend && ganz) {
                // A copy from before a change of width stands in, scaled, until the new one arrives.
                maler.drawImage(ziel, d.scharf);
            } else {
                // A strip leaves rows above or below it uncovered, so the preview or the grey goes
                // underneath first. scharfVon counts device rows: 300 at a ratio of 1.5 is 200
                // rows below the photo's top.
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
        oben += f.anzeigehoch + 1;
    }

    const int r = punktradius(s);
    maler.setRenderHint(QPainter::Antialiasing);
    maler.setPen(QPen(Qt::black, 3));
    for (int i = 0; i < s.p.anzahl(); ++i) {
        const long long x = l2ax(s, i);
        const long long y = l2ay(s, i);
        // Half of the pen's width of 3 lies outside the radius; the 2 extra rows and columns keep
        // a circle whose outline just touches the band from being skipped.
        if (x + r + 2 < band.left() || x - r - 2 > band.right() || y + r + 2 < band.top() || y - r - 2 > band.bottom())
            continue;
        maler.setBrush(QColor(s.p.punkte[size_t(i)].fuellung));
        maler.drawEllipse(QRectF(double(x - r), double(y - r), 2.0 * r, 2.0 * r));
    }
    if (!gemalt) {
        gemalt = true;
        QTimer::singleShot(0, this, &leinwand::erstesBild);
    }
}
