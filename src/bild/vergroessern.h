#pragma once

#include <QImage>

#include <atomic>
#include <utility>

namespace bild {

// Enlarging with Lanczos3 (a = 3). libvips enlarges with a bicubic interpolator whatever kernel it
// is asked for, which leaves a photo narrower than the window visibly softer than one it reduces.
namespace bildbibliothek {

// The picture `bild` (RGB32 or premultiplied ARGB32), `quellhoehe` rows tall, enlarged to
// breite × hoehe (neither smaller than it); of that, rows von to bis − 1 only. `bild` may be a
// band of the picture starting at row `erste`, as long as it holds the rows that
// lanczos3Quellzeilen names. Null when `abbruch` is set meanwhile.
QImage lanczos3Vergroessern(const QImage &bild, int erste, int quellhoehe, int breite, int hoehe, int von, int bis,
                            const std::atomic<bool> *abbruch = nullptr);

// The rows [first, end) of a picture `quellhoehe` tall that rows von…bis−1 of its enlargement
// to `hoehe` rows are made from.
std::pair<int, int> lanczos3Quellzeilen(int quellhoehe, int hoehe, int von, int bis);

} // namespace bildbibliothek

} // namespace bild
