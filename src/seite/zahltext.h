#pragma once

#include <QByteArray>

// The page's text for a point's `horizontal` or `vertikal`: the shortest decimal that reads back
// as the same double; whole numbers keep one decimal place ("0.0", "1.0"); magnitudes below
// 0.0001 (and from 1e16 on) in exponent form with a signed exponent of at least two digits ("5e-05").
QByteArray zahltext(double wert);
