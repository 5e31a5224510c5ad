/*
 * Sorts the command line into one of four kinds of start and builds the texts for two of them. The
 * choice rests on the number of words and the first word alone, compared byte for byte. No word is
 * opened or checked here, so a misspelt option counts as a picture. The help text takes the parts
 * that differ between systems from basis::plattform.
 */
#include "start/aufruf.h"

#include "basis/plattform.h"

namespace start {

aufrufart aufrufartWaehlen(const std::vector<QByteArray> &woerter)
{
    // The count is tested first because front() needs a word. "--verschicken a.html" is taken
    // here, while "--verschicken" alone falls through to the last return and names a picture.
    if (woerter.size() >= 2 && woerter.front() == "--verschicken")
        return aufrufart::verschicken;
    // No word at all, or several: with "--help foto.jpg" both words are pictures.
    if (woerter.size() != 1)
        return aufrufart::bilder;
    if (woerter.front() == "--version")
        return aufrufart::version;
    if (woerter.front() == "--help")
        return aufrufart::hilfe;
    return aufrufart::bilder;
}

QString versionText()
{
    // Neighbouring literals join at compile time, so KLANGMAL_VERSION must itself be a string
    // literal.
    return QStringLiteral("Klangmal " KLANGMAL_VERSION);
}

QString hilfeText()
{
    const basis::plattform::hilfeworte w = basis::plattform::hilfeFuerDasSystem();
    // One arg() call with all four values replaces the markers in a single pass, so a "%2" inside
    // a value stays as it is. The text also describes the rules of aufrufartWaehlen and has to
    // change with them.
    return QStringLiteral(
               "Aufruf: %1 [BILD | PDF | SEITE …]\n"
               "        %1 --verschicken SEITE [ZIEL]\n"
               "        %1 --verschicken SEITE SEITE …\n"
               "        %1 --version | --help\n"
               "\n"
               "Klangmal zeigt die Bilder untereinander in einem Fenster. Zeigen Sie mit der Maus auf eine\n"
               "Stelle, halten Sie die linke Strg-Taste (roter Punkt) oder die linke Shift-Taste (grüner Punkt)\n"
               "und sprechen Sie. w spielt den Kommentar unter der Maus ab, e entfernt den Punkt, s speichert\n"
               "alles als feedback.html %2.\n"
               "\n"
               "Ohne Bilder zeigt Klangmal die Anleitung mit der Schaltfläche „Bilder öffnen…“ (Strg+O); Bilder\n"
               "und Seiten lassen sich auch auf das Fenster ziehen. Im Arbeitsfenster hängen Strg+O und Ziehen\n"
               "weitere Bilder unten an. Strg+Umschalt+S („Speichern unter…“) fragt nach Name und Ordner der\n"
               "Seite; danach schreibt s dorthin. Die rechte Maustaste zeigt alle Befehle mit ihren Tasten,\n"
               "F1 die Anleitung. Der Fenstertitel nennt die Seite, die s schreibt.\n"
               "\n"
               "Eine SEITE ist eine feedback.html, die Klangmal gespeichert hat (unter welchem Namen auch\n"
               "immer): Ihre Bilder und Punkte öffnen sich wieder, und Sie arbeiten weiter, etwa mit\n"
               "  %1 feedback.html neues-bild.jpg\n"
               "Mehrere Seiten öffnen sich zusammen als eine. Ein PDF-Dokument öffnet sich mit einem Bild je Seite.\n"
               "\n"
               "--verschicken schreibt ohne Fenster zu jeder SEITE eine Seite zum Verschicken: dieselben Punkte\n"
               "und Aufnahmen, die Fotos verkleinert (höchstens 2560 Pixel) und ohne Ortsangaben und andere\n"
               "Metadaten, als NAME-klein.html neben der Seite oder, bei einer einzigen Seite, als ZIEL.\n"
               "Klappt es nicht, nennt eine Zeile den Grund, und der Rückgabewert ist 1.\n"
               "In der Arbeit tut dasselbe die Taste v („Zum Verschicken speichern…“).\n"
               "\n"
               "--version und --help gelten nur als einziges Wort, --verschicken nur als erstes von mehreren;\n"
               "sonst ist jedes Wort ein Bild.\n"
               "Ein Bild, das so heißt, öffnen Sie als %3--help.\n"
               "\n"
               "Mehr: %4\n")
        .arg(w.programm, w.seitenort, w.hier, w.mehr);
}

} // namespace start
