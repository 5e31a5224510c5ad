#pragma once

#include <QImage>
#include <QString>

namespace fenster {

// The two pictures built into the program (assets/, compiled in as Qt resources).
namespace bilder {

// The window icon: 128 x 128 RGBA, a black microphone on a white disc with a black rim.
QImage mikro();

// The instruction picture: 639 x 479 RGBA, transparent background.
QImage anleitung();
// The same for a screen of this ratio of device pixels, one pixel per device pixel: drawn from the
// pictures rendered at 1.5 and 2 times the size (anleitung@1.5x.png, anleitung@2x.png).
QImage anleitung(qreal dpr);

// The resource path of a built-in PNG ("mikro.png", "anleitung.png"), for reading its bytes.
QString pfad(const QString &name);

} // namespace bilder

} // namespace fenster
