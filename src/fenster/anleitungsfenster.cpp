#include "fenster/anleitungsfenster.h"

#include "fenster/bilder.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {
const QSize festeGroesse(640, 480);
}

anleitungsfenster::anleitungsfenster(QWidget *parent)
    : QWidget(parent)
{
    // A thin, non-resizable frame on Windows; elsewhere min = max tells the window manager.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(festeGroesse);
    setWindowTitle(QStringLiteral("Klangmal"));
    setWindowIcon(QIcon(QPixmap::fromImage(bilder::mikro())));

    label = new QLabel(this);
    bildSetzen();

    // At the top, centred across the width, as a plain picture label.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label, 0, Qt::AlignTop | Qt::AlignHCenter);
}

// The picture one pixel per device pixel of the screen the window is on (again when it moves to another).
void anleitungsfenster::bildSetzen()
{
    label->setPixmap(QPixmap::fromImage(bilder::anleitung(devicePixelRatioF())));
}

void anleitungsfenster::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!schirmBeobachtet && windowHandle()) {
        schirmBeobachtet = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { bildSetzen(); });
    }
    bildSetzen();
}

// Without a window manager (or with one that ignores the size hints) the window system can still
// resize the window; it is then put back to its size.
void anleitungsfenster::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (size() != festeGroesse)
        QTimer::singleShot(0, this, [this] {
            if (size() != festeGroesse && windowHandle())
                windowHandle()->resize(festeGroesse);
        });
}

int anleitungsfensterAusfuehren(QApplication &app)
{
    anleitungsfenster fenster;
    fenster.show();
    return app.exec();
}
