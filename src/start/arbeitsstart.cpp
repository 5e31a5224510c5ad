#include "start/arbeitsstart.h"

#include "basis/meldung.h"
#include "bild/fotoladen.h"
#include "fenster/arbeitsfenster.h"
#include "fenster/dialoge.h"
#include "fenster/leinwand.h"
#include "ton/audiosystem.h"
#include "ton/aufnahme.h"

#include <QApplication>
#include <QScreen>

int arbeitsfensterAusfuehren(QApplication &app, const QStringList &bilder, const QString &konverter)
{
    std::vector<fotoliste::unbrauchbar> fehler;
    fotoliste fotos = fotolisteLaden(bilder, &fehler);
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
            probeaufnahme();
            w.waechterStarten();
        }, Qt::SingleShotConnection);
        w.show();
        status = app.exec();
    }
    aufnahme::alleStoppen();
    aufnahme::alleAbwarten();
    return status;
}
