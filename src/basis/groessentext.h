#pragma once

#include <QString>
#include <QtGlobal>

namespace basis {

// Every size the user reads, in one form: decimal units with a German comma, a tenth below 100 of
// a unit and whole from there („812 Bytes“, „38 kB“, „12,4 MB“, „101 MB“, „1,2 GB“).
QString groesseText(qint64 bytes);

} // namespace basis
