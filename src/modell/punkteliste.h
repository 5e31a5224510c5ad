#pragma once

#include <QString>

#include <memory>
#include <vector>

class aufnahme;

inline const QString rotDunkel = QStringLiteral("#a00000");
inline const QString rotHell = QStringLiteral("#ff0000");
inline const QString gruenDunkel = QStringLiteral("#00a000");
inline const QString gruenHell = QStringLiteral("#00ff00");

// The circle of a point as it is shown: its fill may differ from `farbe` until the next redraw.
struct kreis
{
    QString fuellung;
};

// Every comment point, as parallel columns indexed by the point number.
struct punkteliste
{
    std::vector<int> fotonummer;
    std::vector<double> horizontal;
    std::vector<double> vertikal;
    std::vector<QString> farbe;
    std::vector<kreis> punkte;
    std::vector<std::shared_ptr<::aufnahme>> aufnahme;
    bool hell = false; // a recording is in progress; it belongs to the last point

    int anzahl() const { return int(fotonummer.size()); }

    // Removes point i; later points move down by one. Its worker is dropped, not stopped:
    // it finishes on its own and never touches this list.
    void loeschen(int i);
};
