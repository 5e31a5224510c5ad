#include "basis/plattform.h"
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
    const std::vector<QByteArray> woerter = basis::plattform::befehlszeilenwoerter(argc, argv);
    switch (start::aufrufartWaehlen(woerter)) {
    case start::aufrufart::version:
        basis::plattform::ausgabeAnKonsole();
        return ausgeben(start::versionText() + u'\n');
    case start::aufrufart::hilfe:
        basis::plattform::ausgabeAnKonsole();
        return ausgeben(start::hilfeText());
    case start::aufrufart::verschicken: {
        basis::plattform::ausgabeAnKonsole();
        // As below: none of the user's words reaches Qt.
        int qtArgc = 1;
        char programmname[] = "klangmal";
        char *qtArgv[] = {programmname, nullptr};
        QCoreApplication app(qtArgc, qtArgv);
        return start::versandAusfuehren(woerter);
    }
    case start::aufrufart::bilder:
        break;
    }

    // Qt takes options such as -platform, -display, -style or -reverse from the arguments it is
    // given. It is given none of the user's words: each of them is a picture, whatever its name.
    int qtArgc = 1;
    char programmname[] = "klangmal";
    char *qtArgv[] = {programmname, nullptr};
    QApplication app(qtArgc, qtArgv);
    const start::endeanfrage ende; // SIGTERM, SIGINT and SIGHUP end the program as closing does
    const auto deutsch = start::deutschLaden(app);

    const start::konverterfund fund = start::ffmpegsuchen();
    const int suchergebnis = fund.suchergebnis;
    const start::dateiwoerter bilder(woerter); // for the whole run: its links lead to the pictures
    const int argumentzahl = 1 + int(woerter.size());

    const start::startmodus modus = start::startmodusWaehlen(suchergebnis, argumentzahl, basis::plattform::betriebssystem());
    switch (modus) {
    case start::startmodus::ersteinrichtung:
        return start::ersteinrichtungAusfuehren(start::pfadangabeOrdner());
    case start::startmodus::anleitungsfenster:
    case start::startmodus::arbeitsfenster: {
        // The photo stores of sessions that were killed would stay in the temporary folder for ever.
        modell::fotoablage::resteEntfernen();
        // Work a session left behind comes first, whatever the start was asked for.
        start::wiederherstellungsangebot wieder = start::wiederherstellungAnbieten(erhalt::journalordner());
        if (wieder.unterbrochen)
            return ende.status();
        if (modus == start::startmodus::anleitungsfenster && wieder.journale.empty())
            return anleitungAusfuehren(app, ende, fund.konverter);
        return arbeitsfensterAusfuehren(app, ende, bilder.pfade(), fund.konverter,
                                        [&bilder](const QString &pfad) { return bilder.anzeigename(pfad); },
                                        std::move(wieder));
    }
    case start::startmodus::konverterFehlt:
        return start::konverterFehltMelden();
    case start::startmodus::keiner:
        break;
    }
    return 0;
}
