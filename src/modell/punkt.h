#pragma once

#include <QByteArray>
#include <QString>

namespace modell {

// The settled and the bright colour of each comment key.
inline const QString rotDunkel = QStringLiteral("#a00000");
inline const QString rotHell = QStringLiteral("#ff0000");
inline const QString gruenDunkel = QStringLiteral("#00a000");
inline const QString gruenHell = QStringLiteral("#00ff00");

// The bright colour of a point while its recording runs.
inline QString hellVon(const QString &farbe)
{
    return farbe == rotDunkel ? rotHell : farbe == gruenDunkel ? gruenHell : farbe;
}

// A comment point as every room speaks of it: the point list takes and gives it, the journal, the
// page reader and the page writer add what they hold of its recording. Its place is relative to
// its photo: horizontal is x ÷ the display width, vertikal the position inside the photo ÷ its
// display height.
struct punkt
{
    int fotonummer = 0;
    double horizontal = 0;
    double vertikal = 0;
    QString farbe; // the settled colour
    // The number texts of its place exactly as a page held them, which the page writes again;
    // empty for a point placed in this session.
    QByteArray horizontaltext{};
    QByteArray vertikaltext{};
};

} // namespace modell
