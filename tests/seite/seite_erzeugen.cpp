// Writes a feedback page for the browser test from real picture files and real MP3 files:
//   seite_erzeugen ZIEL foto=PFAD... punkt=FOTONUMMER,HORIZONTAL,VERTIKAL,FARBE,MP3PFAD...
// The photos go through the same loading and format choice as in the program, the page through
// the same writer and QSaveFile; only the recordings come from files instead of workers.
#include "ablauf/speichern.h"
#include "bild/fotoladen.h"
#include "modell/fotoliste.h"
#include "seite/fotoformat.h"
#include "ton/konverter.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace seite;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList argumente = app.arguments().mid(1);
    if (argumente.isEmpty()) {
        std::fprintf(stderr, "Aufruf: seite_erzeugen ZIEL foto=PFAD... punkt=K,H,V,FARBE,MP3...\n");
        return 2;
    }
    QStringList fotos;
    std::vector<seitenpunkt> punkte;
    for (const QString &a : argumente.mid(1)) {
        if (a.startsWith(QLatin1String("foto="))) {
            fotos << a.mid(5);
            continue;
        }
        const QStringList teile = a.mid(6).split(QLatin1Char(','));
        if (!a.startsWith(QLatin1String("punkt=")) || teile.size() != 5) {
            std::fprintf(stderr, "Unverständliches Argument: %s\n", qPrintable(a));
            return 2;
        }
        QFile mp3(teile[4]);
        if (!mp3.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(teile[4]), qPrintable(mp3.errorString()));
            return 1;
        }
        punkte.push_back({{teile[0].toInt(), teile[1].toDouble(), teile[2].toDouble(), teile[3]},
                          mp3.readAll()});
    }
    std::vector<modell::fotoliste::unbrauchbar> fehler;
    const modell::fotoliste f = bild::fotolisteLaden(fotos, &fehler);
    if (!fehler.empty()) {
        std::fprintf(stderr, "%s\n", qPrintable(modell::fotoliste::meldung(fehler, f.foto.empty())));
        return 1;
    }
    const auto e = ablauf::seiteSpeichern(argumente.front(), seitenfotos(f), punkte, zeilenende::lf);
    if (!e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.satz()));
        return 1;
    }
    return 0;
}
