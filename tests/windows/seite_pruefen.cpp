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
    const basis::ergebnis<seite::geleseneseite> gelesen = seite::seiteLesen(app.arguments().at(1));
    const seite::geleseneseite s = gelesen ? *gelesen : seite::geleseneseite{};
    QJsonArray fotos, punkte;
    for (const seite::gelesenesfoto &f : s.fotos)
        fotos.append(QJsonObject{{"medientyp", QString::fromLatin1(f.medientyp)},
                                 {"breite", f.pixel.width()}, {"hoehe", f.pixel.height()}});
    for (const seite::gelesenerpunkt &p : s.punkte)
        punkte.append(QJsonObject{{"foto", p.fotonummer}, {"farbe", p.farbe}, {"horizontal", p.horizontal},
                                  {"vertikal", p.vertikal}, {"mp3", p.mp3.size()}});
    const QJsonObject antwort{{"istSeite", gelesen.ok()}, {"crlf", s.ende == seite::zeilenende::crlf},
                              {"fotos", fotos}, {"punkte", punkte},
                              {"probleme", QJsonArray::fromStringList(s.probleme)},
                              {"meldung", gelesen ? s.schaden : gelesen.satz()}};
    const QByteArray text = QJsonDocument(antwort).toJson(QJsonDocument::Compact);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
