/*
 * Reports the missing converter on stderr, then in a modal message box.
 */
#include "startup/konverterfehlt.h"

#include "startup/startmodus.h"

#include <QMessageBox>

#include <cstdio>

int konverterFehltMelden()
{
    const QString text = konverterFehltText();
    std::fprintf(stderr, "%s\n", qPrintable(text));
    // Flushed first, because the box blocks until the user closes it.
    std::fflush(stderr);
    QMessageBox::critical(nullptr, QStringLiteral("Klangmal"), text);
    return 1;
}
