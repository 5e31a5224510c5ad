#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

class QPainter;

namespace modell {
struct sitzung;
struct spaltenansicht;
}

namespace bild {
struct bildansicht;
class bildspeicher;
}

namespace fenster {

// The canvas: draws the photos in view and then every point, from the session's data as the
// window's view lays it out. Holds no rules.
// Photos are drawn 1:1 in device pixels; a preview, scaled, stands in until a sharp copy is there.
class leinwand : public QWidget
{
    Q_OBJECT
public:
    leinwand(const modell::sitzung &s, const modell::spaltenansicht &v, bild::bildspeicher &bilder, QWidget *parent = nullptr);

    // Photo numbers whose rows lie in the visible band, top to bottom.
    std::vector<int> sichtbareFotos() const;

    // The column as shown now, for the picture store.
    bild::bildansicht ansicht() const;

Q_SIGNALS:
    void erstesBild(); // once, after the first frame has been painted
    // The window is now on a screen with another ratio of device pixels: the copies must be made anew.
    void verhaeltnisGeaendert();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void aufnahmeZeichnen(QPainter &maler, int r);

    const modell::sitzung &s;
    const modell::spaltenansicht &v;
    bild::bildspeicher &bilder;
    mutable qreal gemeldet = 0; // the ratio the store was last told
    bool gemalt = false;
};

} // namespace fenster
