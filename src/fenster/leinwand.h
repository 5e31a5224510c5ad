#pragma once

#include <QWidget>

struct sitzung;
class bildspeicher;

// The canvas: draws the photos in view and then every point, from the model. Holds no rules.
class leinwand : public QWidget
{
    Q_OBJECT
public:
    leinwand(const sitzung &s, bildspeicher &bilder, QWidget *parent = nullptr);

    // Photo numbers whose rows lie in the visible band, top to bottom.
    std::vector<int> sichtbareFotos() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const sitzung &s;
    bildspeicher &bilder;
};
