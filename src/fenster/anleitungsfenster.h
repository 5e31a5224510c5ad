#pragma once

#include <QWidget>

class QApplication;
class QLabel;

// The instruction window shown when the program starts without pictures: the built-in
// instruction picture in a window of fixed size.
class anleitungsfenster : public QWidget
{
    Q_OBJECT
public:
    explicit anleitungsfenster(QWidget *parent = nullptr);

    QLabel *bild() const { return label; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void bildSetzen();

    QLabel *label = nullptr;
    bool schirmBeobachtet = false;
};

// Shows the instruction window and runs the event loop until it is closed.
// Returns the event loop's exit status.
int anleitungsfensterAusfuehren(QApplication &app);
