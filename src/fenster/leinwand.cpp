#include "fenster/leinwand.h"

#include "bild/bildspeicher.h"
#include "modell/geometrie.h"
#include "modell/kommentartasten.h"
#include "modell/sitzung.h"
#include "modell/spaltenansicht.h"
#include "modell/wiedergabestand.h"

#include <QPaintEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace fenster {

namespace {

// A photo still being decoded: a calm grey, not the window's background.
const QColor platzhalter(0x9a, 0x9a, 0x9a);

} // namespace

leinwand::leinwand(const modell::sitzung &s, const modell::spaltenansicht &v, bild::bildspeicher &bilder, QWidget *parent)
    : QWidget(parent), s(s), v(v), bilder(bilder)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

// Beside the point being recorded: the time since the press over a level bar, on a dark plate;
// from the warning on, the plate is orange.
void leinwand::aufnahmeZeichnen(QPainter &maler, int r)
{
    const int i = s.p.nummerVon(s.anzeige->punkt);
    if (i < 0)
        return;
    const QPointF mitte(double(modell::l2ax(v, s.p, i)), double(modell::l2ay(v, s.p, i)));
    const QString text = s.anzeige->zeit();
    const QFontMetrics fm(font());
    const int breit = std::max(fm.horizontalAdvance(text), 60) + 12;
    const int hoch = fm.height() + 16;
    QRectF platte(mitte.x() + r + 8, mitte.y() - hoch / 2.0, breit, hoch);
    if (platte.right() > width()) // no room on the right: on the left
        platte.moveRight(mitte.x() - r - 8);
    maler.setOpacity(1.0);
    maler.setPen(Qt::NoPen);
    maler.setBrush(s.anzeige->warnung() ? QColor(0xd0, 0x60, 0x00) : QColor(30, 30, 30, 225));
    maler.drawRoundedRect(platte, 4, 4);
    maler.setPen(Qt::white);
    maler.drawText(QRectF(platte.left() + 6, platte.top() + 3, breit - 12, fm.height()), Qt::AlignLeft, text);
    const QRectF balken(platte.left() + 6, platte.bottom() - 9, breit - 12, 5);
    maler.setPen(Qt::NoPen);
    maler.setBrush(QColor(90, 90, 90));
    maler.drawRect(balken);
    // The level on a root scale: speech sits well inside the bar, not at its left end.
    const double anteil = std::clamp(std::sqrt(s.anzeige->pegel), 0.0, 1.0);
    maler.setBrush(QColor(0x40, 0xd0, 0x40));
    maler.drawRect(QRectF(balken.left(), balken.top(), balken.width() * anteil, balken.height()));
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

bild::bildansicht leinwand::ansicht() const
{
    bild::bildansicht a;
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
            const bild::bildspeicher::darstellung &d = bilder.bild(int(k));
            const QSize geraet = bild::bildspeicher::geraetegroesse(v.breite, hoch, dpr);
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

    const int r = modell::punktradius(v);
    maler.setRenderHint(QPainter::Antialiasing);
    // The outline is 3 device pixels at every ratio: the radius follows the window's logical width,
    // which a scale factor shrinks, so an outline of 3 logical pixels would grow against the point.
    maler.setPen(QPen(Qt::black, 3.0 / dpr));
    for (int i = 0; i < s.p.anzahl(); ++i) {
        const long long x = modell::l2ax(v, s.p, i);
        const long long y = modell::l2ay(v, s.p, i);
        if (x + r + 2 < band.left() || x - r - 2 > band.right() || y + r + 2 < band.top() || y - r - 2 > band.bottom())
            continue;
        maler.setBrush(QColor(modell::fuellung(s.p, v, i)));
        maler.setOpacity(modell::spieltGerade(s, i) ? modell::spielDeckkraft : 1.0);
        maler.drawEllipse(QRectF(double(x - r), double(y - r), 2.0 * r, 2.0 * r));
    }
    if (s.anzeige)
        aufnahmeZeichnen(maler, r);
    if (!gemalt) {
        gemalt = true;
        QTimer::singleShot(0, this, &leinwand::erstesBild);
    }
}

} // namespace fenster
