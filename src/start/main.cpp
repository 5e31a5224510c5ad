#include "basis/plattform.h"
#include "fenster/anleitungsfenster.h"
#include "modell/fotobytes.h"
#include "start/arbeitsstart.h"
#include "start/aufruf.h"
#include "start/dateiwoerter.h"
#include "start/deutsch.h"
#include "start/endeanfrage.h"
#include "start/ersteinrichtung.h"
#include "start/konverterfehlt.h"
#include "start/konvertersuche.h"
#include "start/pfadangabe.h"
#include "start/startmodus.h"
#include "start/versandaufruf.h"
#include "start/wiederherstellungsangebot.h"

#include <QApplication>

#include <cstdio>

namespace {

int ausgeben(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const bool ok = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    return ok && std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // The user's words, taken as the system gave them; Qt's own decoding would change names that
    // are no UTF-8.
    const std::vector<QByteArray> woerter = plattform::befehlszeilenwoerter(argc, argv);
    switch (aufrufartWaehlen(woerter)) {
    case aufrufart::version:
        plattform::ausgabeAnKonsole();
        return ausgeben(versionText() + u'\n');
    case aufrufart::hilfe:
        plattform::ausgabeAnKonsole();
        return ausgeben(hilfeText());
    case aufrufart::verschicken: {
        plattform::ausgabeAnKonsole();
        // As below: none of the user's words reaches Qt.
        int qtArgc = 1;
        char programmname[] = "klangmal";
        char *qtArgv[] = {programmname, nullptr};
        QCoreApplication app(qtArgc, qtArgv);
        return versandAusfuehren(woerter);
    }
    case aufrufart::bilder:
        break;
    }

    // Qt takes options such as -platform, -display, -style or -reverse from the arguments it is
    // given. It is given none of the user's words: each of them is a picture, whatever its name.
    int qtArgc = 1;
    char programmname[] = "klangmal";
    char *qtArgv[] = {programmname, nullptr};
    QApplication app(qtArgc, qtArgv);
    const endeanfrage ende; // SIGTERM, SIGINT and SIGHUP end the program as closing does
    const auto deutsch = deutschLaden(app);

    const konverterfund fund = ffmpegsuchen();
    const int suchergebnis = fund.suchergebnis;
    const dateiwoerter bilder(woerter); // for the whole run: its links lead to the pictures
    const int argumentzahl = 1 + int(woerter.size());

    const startmodus modus = startmodusWaehlen(suchergebnis, argumentzahl, plattform::betriebssystem());
    switch (modus) {
    case startmodus::ersteinrichtung:
        return ersteinrichtungAusfuehren(pfadangabeOrdner());
    case startmodus::anleitungsfenster:
    case startmodus::arbeitsfenster: {
        // The photo stores of sessions that were killed would stay in the temporary folder for ever.
        fotoablage::resteEntfernen();
        // Work a session left behind comes first, whatever the start was asked for.
        wiederherstellungsangebot wieder = wiederherstellungAnbieten(journalordner());
        if (wieder.unterbrochen)
            return ende.status();
        if (modus == startmodus::anleitungsfenster && wieder.journale.empty())
            return anleitungsfensterAusfuehren(app);
        return arbeitsfensterAusfuehren(app, ende, bilder.pfade(), fund.konverter,
                                        [&bilder](const QString &pfad) { return bilder.anzeigename(pfad); },
                                        std::move(wieder));
    }
    case startmodus::konverterFehlt:
        return konverterFehltMelden();
    case startmodus::keiner:
        break;
    }
    return 0;
}
