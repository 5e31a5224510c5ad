#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class QApplication;
class QLabel;
class QPushButton;

namespace fenster {

// The instruction window shown when the program starts without pictures: the built-in
// instruction picture and, in a row below it, the button „Bilder öffnen…“, in a window of fixed
// size. The button and Strg+O open the file dialog; files dropped onto the window are handed on.
class anleitungsfenster : public QWidget
{
    Q_OBJECT
public:
    explicit anleitungsfenster(QWidget *parent = nullptr);

    QLabel *bild() const { return label; }
    QPushButton *oeffnenKnopf() const { return knopf; }
    static QSize groesse(); // the picture and the row of the button

    void waehlen(); // the file dialog of „Bilder öffnen…“

Q_SIGNALS:
    void gewaehlt(const QStringList &dateien); // chosen in the dialog
    void abgelegt(const QList<QUrl> &urls);    // dropped onto the window

protected:
    void resizeEvent(QResizeEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void bildSetzen();

    QLabel *label = nullptr;
    QPushButton *knopf = nullptr;
    bool schirmBeobachtet = false;
};

// How the instruction window ended: closed, with the event loop's exit status, or with the
// files chosen or dropped there, for the working window to open.
struct anleitungsende
{
    int status = 0;
    QStringList dateien;
};

// Shows the instruction window and runs the event loop until it is closed or files are chosen
// or dropped. A drop's folder or address that is no local file gets a message.
anleitungsende anleitungsfensterAusfuehren(QApplication &app);

} // namespace fenster
