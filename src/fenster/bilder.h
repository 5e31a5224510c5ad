#pragma once

#include <QImage>
#include <QString>

// The two pictures built into the program (assets/, compiled in as Qt resources).
namespace bilder {

// The window icon: 128 x 128 RGBA, a black microphone on a white disc with a black rim.
QImage mikro();

// The instruction picture: 639 x 479 RGBA, transparent background.
QImage anleitung();

// The resource path of a built-in PNG ("mikro.png", "anleitung.png"), for reading its bytes.
QString pfad(const QString &name);

} // namespace bilder
