#include "basis/plattform.h"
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
    // SIGTERM and SIGINT end the event loop like closing does, so that the window's owners stop
    // every recording and kill every converter on the way out.
    const auto endeanfragen = plattform::endeanfragenAbfangen([](int signal) { QCoreApplication::exit(128 + signal); });

    const konverterfund fund = ffmpegsuchen();
    const int suchergebnis = fund.suchergebnis;
    // arguments() rather than argv: it carries every character of the file names, on Windows too.
    const QStringList argumente = QCoreApplication::arguments();
    const int argumentzahl = int(argumente.size());

    switch (startmodusWaehlen(suchergebnis, argumentzahl, plattform::betriebssystem())) {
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
