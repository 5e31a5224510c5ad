#include "modell/kommentartasten.h"

#include "modell/aufnahmegriff.h"
#include "modell/geometrie.h"
#include "modell/sitzung.h"
#include "modell/spaltenansicht.h"

namespace modell {

namespace {

bool druecken(sitzung &s, const spaltenansicht &v, long long x, long long y, basis::linkeTaste taste, const QString &dunkel)
{
    if (s.f.foto.empty())
        return false;
    const int r = punktradius(v);
    // Left of the photos there is nothing to comment on, as right of them: such a point would
    // lie outside its photo, invisible in the window and in the page.
    if (s.p.laufend() || abstand(v, s.p, x, y, r) != treffer::frei || x < 0 || x >= v.breite || fotoUnter(v, y) == -1)
        return false;
    // The recording runs from here; its point follows at once, on this thread.
    std::shared_ptr<aufnahmegriff> a = s.neueAufnahme ? s.neueAufnahme() : nullptr;
    const quint64 k = s.p.anhaengen({fotoUnter(v, y), a2lh(v, x), a2lv(v, y), dunkel}, std::move(a));
    s.p.laufendSetzen(laufendeaufnahme{k, taste});
    return true;
}

// Ends the recording in progress; its capture stops at its next buffer.
void beenden(sitzung &s)
{
    const std::optional<laufendeaufnahme> l = s.p.laufend();
    s.p.laufendSetzen(std::nullopt);
    if (const int i = l ? s.p.nummerVon(l->kennung) : -1; i >= 0)
        if (const auto &a = s.p.aufnahme(i))
            a->anhalten();
}

// Only the key that started a recording ends it: the other key tapped meanwhile would cut the
// comment short.
void loslassen(sitzung &s, basis::linkeTaste taste)
{
    if (s.p.laufend() && s.p.laufend()->taste == taste)
        beenden(s);
}

int gewaehlterPunkt(const sitzung &s, const spaltenansicht &v, long long x, long long y)
{
    if (s.p.anzahl() == 0)
        return -1;
    const int r = punktradius(v);
    if (abstand(v, s.p, x, y, r) != treffer::aufPunkt)
        return -1;
    return punktUnter(v, s.p, x, y, r);
}

} // namespace

bool druecken_strg(sitzung &s, const spaltenansicht &v, long long x, long long y)
{
    return druecken(s, v, x, y, basis::linkeTaste::strg, rotDunkel);
}

void loslassen_strg(sitzung &s)
{
    loslassen(s, basis::linkeTaste::strg);
}

bool druecken_shift(sitzung &s, const spaltenansicht &v, long long x, long long y)
{
    return druecken(s, v, x, y, basis::linkeTaste::shift, gruenDunkel);
}

void loslassen_shift(sitzung &s)
{
    loslassen(s, basis::linkeTaste::shift);
}

void wiedergabe(sitzung &s, const spaltenansicht &v, long long x, long long y)
{
    const int i = gewaehlterPunkt(s, v, x, y);
    if (i < 0 || !s.p.aufnahme(i) || !s.abspielen)
        return;
    s.abspielen(s.p.aufnahme(i));
}

std::optional<entfernterpunkt> entfernen(sitzung &s, const spaltenansicht &v, long long x, long long y)
{
    const int i = gewaehlterPunkt(s, v, x, y);
    if (i < 0)
        return std::nullopt;
    if (s.p.laufend() && s.p.laufend()->kennung == s.p.kennung(i))
        beenden(s); // the point being recorded: end its capture before it goes
    std::optional<punkteliste::eintrag> e = s.p.loeschen(i);
    return entfernterpunkt{i, std::move(*e)};
}

QString fuellung(const punkteliste &p, const spaltenansicht &v, int i)
{
    const std::optional<laufendeaufnahme> &l = p.laufend();
    const bool hell = l && l->kennung == p.kennung(i) && v.hell == l->kennung;
    return hell ? hellVon(p.farbe(i)) : p.farbe(i);
}

void aufnahmeBeenden(sitzung &s)
{
    if (s.p.laufend())
        beenden(s);
}

} // namespace modell
