#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace seite {

// The page's text for a point's `horizontal` or `vertikal`: the shortest decimal that reads back
// as the same double; whole numbers keep one decimal place ("0.0", "1.0"); magnitudes below
// 0.0001 (and from 1e16 on) in exponent form with a signed exponent of at least two digits ("5e-05").
QByteArray zahltext(double wert);

// A number text of a page read back: an optional minus, digits, an optional fraction and an
// optional exponent ("0.5", "-0.125", "5e-05"), nothing else, so that no other script can pass
// through it. Empty when the text is no such number or no finite double.
std::optional<double> zahlLesen(QByteArrayView text);

// Whether `text` may stand in the page for `wert`: empty (the shortest form is written then), or
// a number text as above that reads back as `wert`.
bool zahltextPasst(QByteArrayView text, double wert);

} // namespace seite
