#include "fenster/leinwand.h"

#include "bild/bildspeicher.h"
#include "modell/geometrie.h"
#include "modell/sitzung.h"

#include <QPaintEvent>
#include <QPainter>

leinwand::leinwand(const sitzung &s, bildspeicher &bilder, QWidget *parent)
    : QWidget(parent), s(s), bilder(bilder)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

std::vector<int> leinwand::sichtbareFotos() const
{
    std::vector<int> sichtbar;
    long long oben = s.g.shift;
    for (size_t k = 0; k < s.f.foto.size(); ++k) {
        const long long unten = oben + s.f.foto[k].anzeigehoch;
        if (unten > 0 && oben < height())
            sichtbar.push_back(int(k));
        oben = unten + 1;
    }
    return sichtbar;
}

void leinwand::paintEvent(QPaintEvent *event)
{
    QPainter maler(this);
    maler.fillRect(event->rect(), palette().window());
    const QRect band = event->rect();
    long long oben = s.g.shift;
    for (size_t k = 0; k < s.f.foto.size(); ++k) {
        const foto &f = s.f.foto[k];
        if (oben + f.anzeigehoch > band.top() && oben <= band.bottom()) {
            const QImage bild = bilder.bild(int(k));
            if (!bild.isNull())
                maler.drawImage(QPoint(0, int(oben)), bild);
        }
        oben += f.anzeigehoch + 1;
    }

    const int r = punktradius(s);
    maler.setRenderHint(QPainter::Antialiasing);
    maler.setPen(QPen(Qt::black, 3));
    for (int i = 0; i < s.p.anzahl(); ++i) {
        const long long x = l2ax(s, i);
        const long long y = l2ay(s, i);
        if (x + r + 2 < band.left() || x - r - 2 > band.right() || y + r + 2 < band.top() || y - r - 2 > band.bottom())
            continue;
        maler.setBrush(QColor(s.p.punkte[size_t(i)].fuellung));
        maler.drawEllipse(QRectF(double(x - r), double(y - r), 2.0 * r, 2.0 * r));
    }
}
