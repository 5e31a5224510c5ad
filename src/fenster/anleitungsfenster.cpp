#include "fenster/anleitungsfenster.h"

#include "ablauf/ablage.h"
#include "fenster/bilder.h"
#include "fenster/dialoge.h"
#include "fenster/dateidialoge.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace fenster {

namespace {
const QSize bildGroesse(640, 480);
constexpr int zeilenhoehe = 56; // the row of the button below the picture
} // namespace

QSize anleitungsfenster::groesse()
{
    return bildGroesse + QSize(0, zeilenhoehe);
}

anleitungsfenster::anleitungsfenster(QWidget *parent)
    : QWidget(parent)
{
    // A thin, non-resizable frame on Windows; elsewhere min = max tells the window manager.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(groesse());
    setWindowTitle(QStringLiteral("Klangmal"));
    setWindowIcon(QIcon(QPixmap::fromImage(bilder::mikro())));
    setAcceptDrops(true);

    label = new QLabel(this);
    bildSetzen();

    knopf = new QPushButton(QStringLiteral("Bilder öffnen…"), this);
    knopf->setDefault(true);
    knopf->setToolTip(QStringLiteral("Bilder und Feedback-Seiten wählen (Strg+O)"));
    connect(knopf, &QPushButton::clicked, this, &anleitungsfenster::waehlen);
    auto *oeffnen = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(oeffnen, &QShortcut::activated, this, &anleitungsfenster::waehlen);

    // The picture at the top as a plain picture label, the button centred in its row below.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(label, 1, Qt::AlignTop | Qt::AlignHCenter);
    auto *zeile = new QWidget(this);
    zeile->setFixedHeight(zeilenhoehe);
    auto *mitte = new QHBoxLayout(zeile);
    mitte->addStretch();
    mitte->addWidget(knopf, 0, Qt::AlignVCenter);
    mitte->addStretch();
    layout->addWidget(zeile);
    knopf->setMinimumSize(160, 32);
    knopf->setFocus();
}

void anleitungsfenster::waehlen()
{
    bilderWaehlen(this, {}, [this](const QStringList &dateien) { Q_EMIT gewaehlt(dateien); });
}

void anleitungsfenster::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void anleitungsfenster::dropEvent(QDropEvent *e)
{
    e->acceptProposedAction();
    Q_EMIT abgelegt(e->mimeData()->urls());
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
    if (size() != groesse())
        QTimer::singleShot(0, this, [this] {
            if (size() != groesse() && windowHandle())
                windowHandle()->resize(groesse());
        });
}

anleitungsende anleitungsfensterAusfuehren(QApplication &app)
{
    anleitungsende ende;
    anleitungsfenster fenster;
    const auto oeffnen = [&ende](const QStringList &d) {
        ende.dateien = d;
        QCoreApplication::exit(0);
    };
    QObject::connect(&fenster, &anleitungsfenster::gewaehlt, &fenster, oeffnen);
    QObject::connect(&fenster, &anleitungsfenster::abgelegt, &fenster, [&](const QList<QUrl> &urls) {
        const QStringList pfade = ablauf::ablageAnnehmen(urls, [&fenster](const QString &text, bool dateienFolgen) {
            // Over the window while it stays; on its own when the working window follows.
            meldungOeffnen(ablauf::meldungsart::warnung, text, dateienFolgen ? nullptr : &fenster);
        });
        if (!pfade.isEmpty())
            oeffnen(pfade);
    });
    fenster.show();
    ende.status = app.exec();
    return ende;
}

} // namespace fenster
