/*
 * Turns photos and points into one HTML page with embedded pictures, recordings and script,
 * written front to back to a device. seiteSchreiben has the input checked before the first byte
 * goes out, then calls the eight run functions in page order, all writing through one schreiber.
 * The index of a photo or point in its list becomes part of the script's names (foto[i], fh[i],
 * px[i], s0, the audio ids), so the runs must keep to the same lists in the same order. In the
 * finished page anpassen computes sizes and places and has them drawn, and wiedergeben checks
 * clicks against those places.
 */
#include "seite/seite.h"

#include "seite/base64.h"
#include "seite/empfaengerteil.h"
#include "seite/fotodaten.h"
#include "seite/fotovorlauf.h"
#include "seite/geraet.h"
#include "seite/zahltext.h"

#include <QByteArrayView>
#include <QIODevice>

#include <algorithm>
#include <optional>

namespace seite {

zeilenende plattformZeilenende()
{
#ifdef Q_OS_WIN
    return zeilenende::crlf;
#else
    return zeilenende::lf;
#endif
}

namespace {

// Writes pieces with line ends and remembers the first refused write.
class schreiber
{
public:
    // The view points at a string literal, which lives as long as the program, so it stays valid.
    schreiber(QIODevice &ziel, zeilenende ende) : d(ziel), nl(ende == zeilenende::crlf ? "\r\n" : "\n") {}

    // Writes the text and then `zeilen` line ends: 0 stays on the line, 1 ends it, 2 also leaves
    // an empty line.
    void operator()(QByteArrayView text, int zeilen = 0)
    {
        roh(text);
        for (int n = 0; n < zeilen; ++n)
            roh(nl);
    }
    void zahl(qint64 wert, int zeilen = 0) { (*this)(QByteArray::number(wert), zeilen); }
    void zeilen(int n) { (*this)({}, n); }
    bool ok() const { return gut; }
    QIODevice &geraet() { return d; }
    void fehlgeschlagen() { gut = false; }

private:
    void roh(QByteArrayView text)
    {
        // After the first refusal nothing more reaches the device, so its error text still belongs
        // to that refusal and the runs can go on without checking each write.
        if (gut && !ganzSchreiben(d, text.data(), text.size()))
            gut = false;
    }
    QIODevice &d;
    QByteArrayView nl;
    bool gut = true;
};

// Accepts 0x20 to 0x7e only, so line breaks and other control characters fail; empty text passes.
bool nurAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7e || c.unicode() < 0x20)
            return false;
    return true;
}

bool nurAscii(QByteArrayView text)
{
    // The cast makes bytes from 0x80 up count as too large whether char is signed or not.
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 0x7e || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// Returns the first failure, photos before points, counted from 1 in the messages. It runs before
// anything is written, so rejected input leaves the target untouched.
basis::ergebnis<void> pruefen(const std::vector<seitenfoto> &fotos, const std::vector<seitenpunkt> &punkte)
{
    for (std::size_t k = 0; k < fotos.size(); ++k) {
        const seitenfoto &f = fotos[k];
        // The width becomes a divisor in the script's height lines, so it must not be zero.
        if (f.pixel.isEmpty())
            return basis::fehlschlagen(QStringLiteral("Foto %1 (%2) hat keine Bildgröße.").arg(k + 1).arg(f.name));
        if (!f.alsPng && !nurAscii(f.medientyp))
            return basis::fehlschlagen(QStringLiteral("Foto %1 (%2) hat keinen gültigen Medientyp.").arg(k + 1).arg(f.name));
    }
    for (std::size_t i = 0; i < punkte.size(); ++i) {
        const seitenpunkt &p = punkte[i];
        // The number is a zero-based index: two photos allow 0 and 1, and without photos every
        // point fails. anpassen later uses it to pick the point's fh entry.
        if (p.fotonummer < 0 || std::size_t(p.fotonummer) >= fotos.size())
            return basis::fehlschlagen(QStringLiteral("Punkt %1 gehört zu keinem Foto.").arg(i + 1));
        // When set, these texts go into the script in place of the numbers, so they are held
        // against the numbers here.
        if (!zahltextPasst(p.horizontaltext, p.horizontal) || !zahltextPasst(p.vertikaltext, p.vertikal))
            return basis::fehlschlagen(QStringLiteral("Punkt %1 hat keine gültige Lage.").arg(i + 1));
        if (!nurAscii(p.farbe))
            return basis::fehlschlagen(QStringLiteral("Punkt %1 hat keine gültige Farbe.").arg(i + 1));
        if (p.mp3.isEmpty() && !p.dauer)
            return basis::fehlschlagen(QStringLiteral("Punkt %1 hat keine gültige Aufnahme.").arg(i + 1));
    }
    return {};
}

// A photo's data URL, its Base64 text produced piece by piece: made ahead on the threads of
// `vorlauf`, or here without one.
basis::ergebnis<void> fotoSchreiben(schreiber &w, const seitenfoto &f, std::size_t nummer, fotovorlauf *vorlauf)
{
    // The result tells the producer of the text whether the device still takes bytes.
    const auto weiter = [&](QByteArrayView text) {
        w(text);
        return w.ok();
    };
    return vorlauf ? vorlauf->schreiben(nummer, weiter) : fotodatenSchreiben(f, nummer, weiter);
}

// Whether any photo has bytes to read back: a page's lines without their data (the reader's
// comparison) are written without threads.
bool hatFotodaten(const std::vector<seitenfoto> &fotos)
{
    return std::any_of(fotos.begin(), fotos.end(), [](const seitenfoto &f) {
        return !f.datei.isEmpty() || f.ausgelagert || !f.bytes.isEmpty();
    });
}

// The number texts of a point's place: those of a page read back when it has them.
QByteArray horizontaltext(const seitenpunkt &p)
{
    return p.horizontaltext.isEmpty() ? zahltext(p.horizontal) : p.horizontaltext;
}

QByteArray vertikaltext(const seitenpunkt &p)
{
    return p.vertikaltext.isEmpty() ? zahltext(p.vertikal) : p.vertikaltext;
}

qint64 anzahl(const auto &liste)
{
    // Signed, so that the number of gaps for an empty list comes out as -1 and does not wrap
    // round.
    return qint64(liste.size());
}

// The heights of photos 0 to n - 1 and the n one-pixel gaps above photo n: "fh[0] + … + fh[n - 1] + n".
// With `luecken` other than n it is the height of the whole column (n photos, n - 1 gaps).
void hoehensumme(schreiber &w, qint64 n, qint64 luecken)
{
    // For photo 2, n and `luecken` are both 2 and give "fh[0] + fh[1] + 2"; for photo 0 only "0"
    // is written.
    for (qint64 j = 0; j < n; ++j) {
        w("fh[");
        w.zahl(j);
        w("] + ");
    }
    w.zahl(luecken);
}

// One height line per photo, then an empty line.
void hoehenzeilen(schreiber &w, const std::vector<seitenfoto> &fotos, const char *einzug)
{
    for (qint64 i = 0; i < anzahl(fotos); ++i) {
        const QSize groesse = fotos[std::size_t(i)].pixel;
        // `einzug` carries the opening "fh[" along with the indentation, so anpassen can use these
        // lines at two depths. A photo 3000 wide and 2000 high on a canvas 700 wide gets the
        // height 466.
        w(einzug);
        w.zahl(i);
        w("] = Math.floor(");
        w.zahl(groesse.height());
        w(" / ");
        w.zahl(groesse.width());
        w(" * t.width);", 1);
    }
    w.zeilen(1);
}

// Run 1: document start.
void dokumentanfang(schreiber &w)
{
    // The page reader takes its recognition text from this output, up to and including the body's
    // onload handler. Changing anything up to there makes pages saved earlier unrecognisable.
    w("<!DOCTYPE html>", 2);
    w("<html>", 1);
    w("<body onload=\"anpassen(); warten();\">", 2);
    w("<p align=\"center\"> Zur Wiedergabe von Klangmal ");
    w("klicken Sie bitte auf die Punkte. </p>", 1);
    w("<p align=\"center\"><canvas id=\"tafel\" onclick=\"wiedergeben(event);\"> ");
    w("Bitte &ouml;ffnen Sie diese Datei in einem Browser mit HTML5-Unterst&uuml;tzung. ");
    w("</canvas></p>", 2);
}

// Run 2: one audio element per point, its recording a data URL whose Base64 text is produced
// piece by piece.
void audioelemente(schreiber &w, const std::vector<seitenpunkt> &punkte)
{
    for (qint64 i = 0; i < anzahl(punkte); ++i) {
        w("<audio id=\"");
        w.zahl(i);
        // When the recording ends, the point's opacity goes back to 1 and the page is redrawn to
        // show it.
        w("\" onended = \"s");
        w.zahl(i);
        w(" = 1; anpassen();\" src=\"data:audio/mp3;base64,");
        base64::schreiben(punkte[std::size_t(i)].mp3, [&](QByteArrayView text) {
            w(text);
            return w.ok();
        });
        w("\"></audio>", 1);
    }
    // Without points this line end is the whole run; seitenanfang in seitenleser.cpp cuts it off
    // by its length, so the two must agree.
    w.zeilen(1);
}

// Run 3: script state. Fails with a reason when a photo cannot be read back or made a PNG.
basis::ergebnis<void> skriptzustand(schreiber &w, const std::vector<seitenfoto> &fotos, qint64 punktzahl, fotovorlauf *vorlauf)
{
    w("<script>", 2);
    for (qint64 i = 0; i < punktzahl; ++i) {
        // s followed by the point's number is its opacity: 1 at rest, 0.2 from a click until the
        // recording ends.
        w("var s");
        w.zahl(i);
        w(" = 1;", 1);
    }
    w.zeilen(1);
    w("var t = document.getElementById(\"tafel\");", 1);
    w("var tc = t.getContext(\"2d\");", 2);
    w("tc.globalAlpha = 1;", 2);
    w("var foto = [];", 2);
    for (qint64 i = 0; i < anzahl(fotos); ++i) {
        w("foto[");
        w.zahl(i);
        w("] = new Image;", 1);
    }
    w.zeilen(1);
    for (qint64 i = 0; i < anzahl(fotos); ++i) {
        w("foto[");
        w.zahl(i);
        w("].src = \"");
        // Spares the remaining photos once the device has refused a write. The function still
        // returns success then; seiteSchreiben reports the refusal from w.ok().
        if (!w.ok())
            break;
        if (basis::ergebnis<void> e = fotoSchreiben(w, fotos[std::size_t(i)], std::size_t(i), vorlauf); !e)
            return e;
        // No semicolon is written, so the line end is what closes the script statement.
        w("\"", 1);
    }
    w.zeilen(1);
    w("var fh = [];", 1);
    w("var px = [];", 1);
    w("var py = [];", 1);
    w("var radius;", 2);
    return {};
}

// Run 4: anpassen.
void anpassen(schreiber &w, const std::vector<seitenfoto> &fotos, const std::vector<seitenpunkt> &punkte)
{
    const qint64 fotozahl = anzahl(fotos);
    w("function anpassen() {", 2);
    w("  var testwert;", 2);
    // The heights are computed from t.width, so the width has to be set first.
    w("  t.width = Math.floor(0.7 * window.innerWidth);", 2);
    hoehenzeilen(w, fotos, "  fh[");
    w("  testwert = ");
    hoehensumme(w, fotozahl, fotozahl - 1);
    w(";", 2);
    w("  if (testwert <= 16000) {", 2);
    w("    t.height = testwert;", 2);
    w("  } else {", 2);
    // A column that is too high is narrowed in proportion, and the heights are then computed again
    // from the new width. With a window 1000 wide and testwert 32000 the width drops from 700 to
    // 350.
    w("    t.width = Math.floor(0.7 * window.innerWidth * 16000 / testwert);", 2);
    hoehenzeilen(w, fotos, "    fh[");
    w("    t.height = ");
    hoehensumme(w, fotozahl, fotozahl - 1);
    w(";", 2);
    w("  }", 2);
    // Comes after the width is final, as do the places below: a canvas 700 wide gives a radius of
    // 9.
    w("  radius = Math.floor(0.013 * t.width);", 2);
    for (qint64 i = 0; i < anzahl(punkte); ++i) {
        const seitenpunkt &p = punkte[std::size_t(i)];
        w("  px[");
        w.zahl(i);
        w("] = Math.floor(");
        w(horizontaltext(p));
        w(" * t.width);", 1);
        // The place within the photo plus everything above it. For a point at 0.5 in photo 1, with
        // fh[0] = 400 and fh[1] = 600, py is 300 + 400 + 1 = 701.
        w("  py[");
        w.zahl(i);
        w("] = Math.floor(");
        w(vertikaltext(p));
        w(" * fh[");
        w.zahl(p.fotonummer);
        w("] + ");
        hoehensumme(w, p.fotonummer, p.fotonummer);
        w(");", 1);
    }
    w.zeilen(1);
    // Setting the canvas size has cleared it, so both layers are drawn anew, photos first because
    // the points lie on top.
    w("  hintergrund();", 1);
    w("  vordergrund();", 2);
    w("}", 2);
}

// Run 5: hintergrund.
void hintergrund(schreiber &w, const std::vector<seitenfoto> &fotos)
{
    w("function hintergrund() {", 2);
    for (qint64 i = 0; i < anzahl(fotos); ++i) {
        w("  tc.drawImage(foto[");
        w.zahl(i);
        w("], 0, ");
        // The same offset that anpassen adds to py, so points stay on their photo.
        hoehensumme(w, i, i);
        w(", t.width, fh[");
        w.zahl(i);
        w("]);", 1);
    }
    w.zeilen(1);
    w("}", 2);
}

// Run 6: vordergrund.
void vordergrund(schreiber &w, const std::vector<seitenpunkt> &punkte)
{
    w("function vordergrund() {", 2);
    for (qint64 i = 0; i < anzahl(punkte); ++i) {
        // The opacity stays on the context until it is set again, so each point sets its own
        // before its fill and outline.
        w("  tc.globalAlpha = s");
        w.zahl(i);
        w(";", 2);
        w("  tc.beginPath();", 1);
        w("  tc.arc(px[");
        w.zahl(i);
        w("], py[");
        w.zahl(i);
        w("], radius, 0, 2 * Math.PI);", 1);
        w("  tc.fillStyle = \"");
        // pruefen let only ASCII through, so the conversion loses nothing.
        w(punkte[std::size_t(i)].farbe.toLatin1());
        w("\";", 1);
        w("  tc.fill();", 1);
        w("  tc.lineWidth = 3;", 1);
        w("  tc.stroke();", 2);
    }
    w("  tc.globalAlpha = 1;", 2);
    w("}", 2);
}

// Run 7: wiedergeben.
void wiedergeben(schreiber &w, qint64 punktzahl)
{
    w("function wiedergeben(event) {", 2);
    // `tafel` is no script variable: browsers offer an element's id as a global name.
    w("  var rect = tafel.getBoundingClientRect();", 1);
    w("  var x = Math.floor(event.clientX - rect.left);", 1);
    w("  var y = Math.floor(event.clientY - rect.top);", 2);
    for (qint64 i = 0; i < punktzahl; ++i) {
        // Compares squared distances. With radius 9, a click 5 and 7 pixels off hits (74 < 81),
        // one exactly 9 off does not. The tests are independent, so a click where points overlap
        // starts each of them.
        w("  if ((x - px[");
        w.zahl(i);
        w("])**2 + (y - py[");
        w.zahl(i);
        w("])**2 < radius**2) {", 1);
        w("    s");
        w.zahl(i);
        w(" = 0.2;", 1);
        w("    anpassen();", 1);
        w("    document.getElementById(\"");
        w.zahl(i);
        w("\").play();", 1);
        w("  }", 2);
    }
    w("}", 2);
}

// Run 8: document end, with the receiver's controls as one block before the body closes.
void dokumentende(schreiber &w, QByteArrayView empfaenger)
{
    w("var resizeId;", 2);
    w("window.addEventListener(\"resize\", warten);", 2);
    w("function warten() {", 2);
    // Each resize event cancels the pending redraw, so a burst of them leads to one anpassen, a
    // second after the last. On the first call resizeId is still undefined, which clearTimeout
    // ignores.
    w("  clearTimeout(resizeId);", 1);
    w("  resizeId = setTimeout(anpassen, 1000);", 2);
    w("}", 2);
    w("</script>", 2);
    // Written as it stands, without added line ends, which is why empfaengerteil is given `ende`.
    w(empfaenger);
    w("</body>", 1);
    w("</html>", 1);
}

} // namespace

basis::ergebnis<void> seiteSchreiben(QIODevice &ziel, const std::vector<seitenfoto> &fotos,
                              const std::vector<seitenpunkt> &punkte, zeilenende ende, seitenform form)
{
    if (basis::ergebnis<void> e = pruefen(fotos, punkte); !e)
        return e;

    // The photos are read back and encoded from now on, while the lines before them are written.
    std::optional<fotovorlauf> vorlauf;
    if (hatFotodaten(fotos))
        vorlauf.emplace(fotos, fotovorlauf::faedenFuerSpeichern());
    schreiber w(ziel, ende);
    dokumentanfang(w);
    audioelemente(w, punkte);
    // A photo's own reason is returned at once and so takes precedence over the write error below.
    if (basis::ergebnis<void> e = skriptzustand(w, fotos, anzahl(punkte), vorlauf ? &*vorlauf : nullptr); !e)
        return e;
    anpassen(w, fotos, punkte);
    hintergrund(w, fotos);
    vordergrund(w, punkte);
    wiedergeben(w, anzahl(punkte));
    dokumentende(w, form == seitenform::mitEmpfaengerteil ? empfaengerteil(punkte, ende) : QByteArray());

    if (!w.ok()) {
        const QString warum = ziel.errorString();
        if (warum.isEmpty())
            return basis::fehlschlagen(QStringLiteral("Schreibfehler."));
        // Both texts are filled in by one call, so a percent sign and digit within the device's
        // reason are not taken for a placeholder. The full stop is added only where the reason
        // lacks one.
        return basis::fehlschlagen(QStringLiteral("Schreibfehler: %1%2").arg(warum, warum.endsWith(u'.') ? QString() : QStringLiteral(".")));
    }
    return {};
}

} // namespace seite
