#pragma once

#include <QLabel>
#include <QTimer>

namespace fenster {

// A short notice inside the working window, over the canvas at its top or bottom edge, for a few
// seconds. It takes no focus and no mouse: every key and click reaches the window as before.
class hinweis : public QLabel
{
    Q_OBJECT
public:
    explicit hinweis(QWidget *eltern);

    static constexpr int dauerMs = 6000;
    static constexpr int rand = 12; // rows between the notice and the window's edge

    void zeigen(const QString &text); // replaces a notice still shown, and shows it anew for dauerMs
    void legen(bool oben);            // at the top or the bottom edge, centred
    bool oben() const { return obenLiegend; }

protected:
    bool eventFilter(QObject *ziel, QEvent *e) override;

private:
    QTimer uhr;
    bool obenLiegend = false;
};

} // namespace fenster
