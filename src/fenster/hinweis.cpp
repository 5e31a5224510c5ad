/*
 * Shows a notice label over its parent and hides it again when a single-shot timer runs out. An
 * event filter on the parent lays the visible notice out anew on each resize, so that it keeps to
 * the edge it was last given.
 */
#include "fenster/hinweis.h"

#include <QEvent>

namespace fenster {

hinweis::hinweis(QWidget *eltern) : QLabel(eltern)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLabel { background-color: rgba(30, 30, 30, 225); color: white; "
                                 "border-radius: 6px; padding: 10px 16px; font-weight: bold; }"));
    // A child hidden explicitly stays hidden when its parent is shown.
    hide();
    uhr.setSingleShot(true);
    connect(&uhr, &QTimer::timeout, this, &QWidget::hide);
    eltern->installEventFilter(this);
}

void hinweis::zeigen(const QString &text)
{
    setText(text);
    show();
    raise();
    legen(obenLiegend);
    uhr.start(dauerMs);
}

void hinweis::legen(bool obenHin)
{
    obenLiegend = obenHin;
    const QWidget *eltern = parentWidget();
    // One line where the window has room for it; a wrapping label would choose a narrow block.
    setWordWrap(false);
    const int eineZeile = sizeHint().width();
    setWordWrap(true);
    // In a parent 400 wide, a text needing 500 on one line is limited to 400 - 2 * 12 = 376,
    // wraps, and starts at x = 12.
    const int breite = std::min(eineZeile, std::max(1, eltern->width() - 2 * rand));
    const int hoehe = heightForWidth(breite) > 0 ? heightForWidth(breite) : sizeHint().height();
    const int y = obenHin ? rand : eltern->height() - rand - hoehe;
    setGeometry((eltern->width() - breite) / 2, y, breite, hoehe);
}

bool hinweis::eventFilter(QObject *ziel, QEvent *e)
{
    if (ziel == parentWidget() && e->type() == QEvent::Resize && isVisible())
        legen(obenLiegend);
    // False lets the parent still handle the event itself.
    return false;
}

} // namespace fenster
