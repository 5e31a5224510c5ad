#include "modell/kommentartasten.h"

#include "modell/aufnahmegriff.h"
#include "modell/geometrie.h"
#include "modell/sitzung.h"

#include <algorithm>

namespace {

void druecken(sitzung &s, long long x, long long y, const QString &hell, const QString &dunkel)
{
    if (s.f.foto.empty())
        return;
    const int r = punktradius(s);
    // Left of the photos there is nothing to comment on, as right of them: such a point would
    // lie outside its photo, invisible in the window and in the page.
    if (s.p.hell || abstand(s, x, y, r) != frei || x < 0 || x >= s.f.foto.front().anzeigebreit || a2lp(s, y) == -1)
        return;
    // The recording runs from here; its point follows at once, on this thread.
    std::shared_ptr<aufnahmegriff> a = s.neueAufnahme ? s.neueAufnahme() : nullptr;
    s.p.anhaengen({a2lp(s, y), a2lh(s, x), a2lv(s, y), dunkel}, {hell}, std::move(a));
    s.p.hell = true;
}

// Ends the recording in progress with the point's own settled colour.
void beenden(sitzung &s)
{
    s.p.punkte.back().fuellung = s.p.farbe.back();
    s.p.hell = false;
    if (const auto &a = s.p.aufnahme.back())
        a->anhalten();
}

// Only the key that started a recording ends it: the other key tapped meanwhile would cut the
// comment short, and the circle would show a colour the page does not.
void loslassen(sitzung &s, const QString &dunkel)
{
    if (s.p.hell && s.p.farbe.back() == dunkel)
        beenden(s);
}

int gewaehlterPunkt(const sitzung &s, long long x, long long y)
{
    if (s.p.anzahl() == 0)
        return -1;
    const int r = punktradius(s);
    if (abstand(s, x, y, r) != aufPunkt)
        return -1;
    return punktUnter(s, x, y, r);
}

} // namespace

void druecken_strg(sitzung &s, long long x, long long y)
{
    druecken(s, x, y, rotHell, rotDunkel);
}

void loslassen_strg(sitzung &s)
{
    loslassen(s, rotDunkel);
}

void druecken_shift(sitzung &s, long long x, long long y)
{
    druecken(s, x, y, gruenHell, gruenDunkel);
}

void loslassen_shift(sitzung &s)
{
    loslassen(s, gruenDunkel);
}

void wiedergabe(sitzung &s, long long x, long long y)
{
    const int i = gewaehlterPunkt(s, x, y);
    if (i < 0 || !s.p.aufnahme[size_t(i)] || !s.abspielen)
        return;
    s.abspielen(s.p.aufnahme[size_t(i)]);
}

std::optional<quint64> entfernen(sitzung &s, long long x, long long y)
{
    const int i = gewaehlterPunkt(s, x, y);
    if (i < 0)
        return std::nullopt;
    if (s.p.hell && i == s.p.anzahl() - 1)
        beenden(s); // the point being recorded: end its capture before it goes
    const quint64 k = s.p.kennung[std::size_t(i)];
    s.p.loeschen(i);
    return k;
}

void aufnahmeBeenden(sitzung &s)
{
    if (s.p.hell)
        beenden(s);
}
