#pragma once

#include <QByteArray>

#include <vector>

namespace start {

// klangmal --verschicken SEITE [ZIEL] | SEITE SEITE …: each page written for sending, without a
// window. Two words are a page and its target, unless the second is a page of this program that
// is not the first's default target (then both are pages): an existing page is never overwritten
// by a guess. One line on stdout for each page written, one German line on stderr for each that
// failed; the exit status is 0 when all were written, 1 otherwise. Needs a QCoreApplication.
int versandAusfuehren(const std::vector<QByteArray> &woerter);

} // namespace start
