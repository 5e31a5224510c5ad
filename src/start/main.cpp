#include "fenster/anleitungsfenster.h"
#include "start/arbeitsstart.h"
#include "start/ersteinrichtung.h"
#include "start/konverterfehlt.h"
#include "start/konvertersuche.h"
#include "start/startmodus.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    const konverterfund fund = ffmpegsuchen();
    const int suchergebnis = fund.suchergebnis;
    // arguments() rather than argv: it carries every character of the file names, on Windows too.
    const QStringList argumente = QCoreApplication::arguments();
    const int argumentzahl = int(argumente.size());

    switch (startmodusWaehlen(suchergebnis, argumentzahl, betriebssystemname())) {
    case startmodus::ersteinrichtung:
        return ersteinrichtungAusfuehren(QDir::currentPath());
    case startmodus::anleitungsfenster:
        return anleitungsfensterAusfuehren(app);
    case startmodus::arbeitsfenster:
        return arbeitsfensterAusfuehren(app, argumente.mid(1), fund.konverter);
    case startmodus::konverterFehlt:
        return konverterFehltMelden();
    case startmodus::keiner:
        break;
    }
    return 0;
}
