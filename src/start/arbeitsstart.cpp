#include "start/arbeitsstart.h"

#include "ablauf/startquellen.h"
#include "basis/meldung.h"
#include "erhalt/wiederherstellung.h"
#include "fenster/anleitungsfenster.h"
#include "fenster/arbeitsfenster.h"
#include "fenster/dialoge.h"
#include "fenster/leinwand.h"
#include "start/endeanfrage.h"
#include "ton/audiosystem.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int arbeitsfensterAusfuehren(QApplication &app, const endeanfrage &ende, const QStringList &bilder, const QString &konverter,
                             const std::function<QString(const QString &)> &anzeigename,
                             wiederherstellungsangebot wieder)
{
    fotoliste fotos;
    sitzungsbeginn beginn;
    if (!wieder.journale.empty()) {
        wiederherstellung w = wiederherstellen(wieder.inhalte);
        for (std::size_t i = 0; i < wieder.journale.size(); ++i)
            wieder.journale[i].rest = std::move(w.reste[i]);
        if (!w.meldung.isEmpty()) {
            fehlerMelden(w.meldung);
            meldungZeigen(meldungsart::warnung, w.meldung);
            if (ende.gestellt())
                return ende.status(); // the journals stay for the next start
        }
        fotos = std::move(w.fotos);
        beginn = std::move(w.beginn);
        beginn.alte = std::move(wieder.journale);
    }

    // Pictures and pages alike: each word opens as what its content is, in order after the
    // photos restored; a file restored already opens once.
    startquellen woerter = quellenOeffnen(ohneWiederhergestellte(bilder, beginn.quellen));
    if (anzeigename) {
        for (fotoliste::unbrauchbar &u : woerter.fehler)
            u.datei = anzeigename(u.datei);
    }
    const QString text = startmeldung(woerter, fotos.foto.empty() && woerter.fotos.foto.empty());
    anfuegen(fotos, beginn, std::move(woerter));
    if (!text.isEmpty()) {
        fehlerMelden(text);
        meldungZeigen(meldungsart::warnung, text);
        // A signal ended the box's own event loop: no window opens after it.
        if (ende.gestellt())
            return ende.status();
    }
    if (fotos.foto.empty()) {
        // Nothing of the journals could be opened: the message named why, and they stay for a
        // start that finds their photos again.
        for (verwaistesjournal &j : beginn.alte) {
            if (!j.rest.isEmpty())
                altesJournalErsetzen(j);
            j.sperre.reset();
        }
        beginn.alte.clear();
        if (bilder.isEmpty())
            return anleitungsfensterAusfuehren(app);
        return 2;
    }

    audiosystem audio; // for the program's life, from this thread
    int status = 0;
    {
        arbeitsfenster w(std::move(fotos), konverter, QGuiApplication::primaryScreen()->geometry().size(), std::move(beginn));
        // The test recording and the width watcher wait for the first frame: the window never
        // waits for them.
        QObject::connect(&w.flaeche(), &leinwand::erstesBild, &w, [&w] {
            w.ablauf().probeaufnahme();
            w.waechterStarten();
        }, Qt::SingleShotConnection);
        w.show();
        status = app.exec();
    } // every recording thread of the window has been joined
    if (!audio.beenden(std::chrono::seconds(2))) {
        // A sound server that never answers holds PortAudio's initialising for minutes, and
        // nothing can interrupt it; all else has ended. Static destructors would pull the library
        // from under that thread, so the process ends without them.
        fehlerMelden(QStringLiteral("Das Audiosystem antwortet nicht; Klangmal endet, ohne darauf zu warten."));
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
