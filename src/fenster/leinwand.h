#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

struct sitzung;
struct spaltenansicht;
struct bildansicht;
class bildspeicher;

// The canvas: draws the photos in view and then every point, from the session's data as the
// window's view lays it out. Holds no rules.
// Photos are drawn 1:1 in device pixels; a preview, scaled, stands in until a sharp copy is there.
class leinwand : public QWidget
{
    Q_OBJECT
public:
    leinwand(const sitzung &s, const spaltenansicht &v, bildspeicher &bilder, QWidget *parent = nullptr);

    // Photo numbers whose rows lie in the visible band, top to bottom.
    std::vector<int> sichtbareFotos() const;

    // The column as shown now, for the picture store.
    bildansicht ansicht() const;

Q_SIGNALS:
    void erstesBild(); // once, after the first frame has been painted
    // The window is now on a screen with another ratio of device pixels: the copies must be made anew.
    void verhaeltnisGeaendert();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const sitzung &s;
    const spaltenansicht &v;
    bildspeicher &bilder;
    mutable qreal gemeldet = 0; // the ratio the store was last told
    bool gemalt = false;
};
