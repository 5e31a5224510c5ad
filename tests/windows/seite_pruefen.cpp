// Reads a page with the Linux page reader and prints what it found, one JSON object, for the test
// of the Windows program: a page written on Windows must read on Linux as any other.
//   seite_pruefen SEITE
#include "seite/seitenleser.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "Aufruf: seite_pruefen SEITE\n");
        return 2;
    }
    const geleseneseite s = seiteLesen(app.arguments().at(1));
    QJsonArray fotos, punkte;
    for (const gelesenesfoto &f : s.fotos)
        fotos.append(QJsonObject{{"medientyp", QString::fromLatin1(f.medientyp)},
                                 {"breite", f.pixel.width()}, {"hoehe", f.pixel.height()}});
    for (const gelesenerpunkt &p : s.punkte)
        punkte.append(QJsonObject{{"foto", p.fotonummer}, {"farbe", p.farbe}, {"horizontal", p.horizontal},
                                  {"vertikal", p.vertikal}, {"mp3", p.mp3.size()}});
    const QJsonObject ergebnis{{"istSeite", s.istSeite}, {"crlf", s.ende == zeilenende::crlf},
                               {"fotos", fotos}, {"punkte", punkte},
                               {"probleme", QJsonArray::fromStringList(s.probleme)}, {"meldung", s.meldung}};
    const QByteArray text = QJsonDocument(ergebnis).toJson(QJsonDocument::Compact);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
