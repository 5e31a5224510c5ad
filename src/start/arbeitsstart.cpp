#include "start/arbeitsstart.h"

#include "basis/meldung.h"
#include "bild/fotoladen.h"
#include "fenster/arbeitsfenster.h"
#include "fenster/dialoge.h"
#include "fenster/leinwand.h"
#include "ton/audiosystem.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int arbeitsfensterAusfuehren(QApplication &app, const QStringList &bilder, const QString &konverter,
                             const std::function<QString(const QString &)> &anzeigename)
{
    std::vector<fotoliste::unbrauchbar> fehler;
    fotoliste fotos = fotolisteLaden(bilder, &fehler);
    if (anzeigename) {
        for (fotoliste::unbrauchbar &u : fehler)
            u.datei = anzeigename(u.datei);
    }
    if (!fehler.empty()) {
        const QString text = fotoliste::meldung(fehler, fotos.foto.empty());
        fehlerMelden(text);
        meldungZeigen(meldungsart::warnung, text);
        if (fotos.foto.empty())
            return 2;
    }

    audiosystem audio; // for the program's life, from this thread
    int status = 0;
    {
        arbeitsfenster w(std::move(fotos), konverter, QGuiApplication::primaryScreen()->geometry().size());
        // The test recording and the width watcher wait for the first frame: the window never
        // waits for them.
        QObject::connect(&w.flaeche(), &leinwand::erstesBild, &w, [&w] {
            w.probeaufnahme();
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
