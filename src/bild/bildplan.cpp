#include "bild/bildplan.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <numeric>

namespace bild {

namespace {

// A photo up to this many device rows is resampled whole; a taller one in bands of whole rasters
// around the view, so that a long screenshot costs no more memory than a few screens.
constexpr int bandSchwelle = 4096;
constexpr int raster = 1024;
// Previews hold about 48 thousand pixels each: 200 of them fit in 40 MB.
constexpr double vorschauPixel = 256.0 * 192.0;

} // namespace

QSize geraetegroesse(int breite, int hoehe, qreal dpr)
{
    return QSize(qRound(breite * dpr), qRound(hoehe * dpr));
}

QSize vorschaugroesse(QSize pixel)
{
    const double flaeche = double(pixel.width()) * pixel.height();
    if (flaeche <= vorschauPixel)
        return pixel;
    const double f = std::sqrt(vorschauPixel / flaeche);
    return QSize(std::max(1, int(pixel.width() * f)), std::max(1, int(pixel.height() * f)));
}

long long bildlage::abstand(int k) const
{
    const long long t = oben[std::size_t(k)];
    const long long b = t + ansicht.hoehen[std::size_t(k)];
    if (t >= ansicht.fensterhoehe)
        return t - ansicht.fensterhoehe + 1;
    if (b <= 0 && !(b == t && t == 0))
        return -b + 1;
    return 0;
}

bildband bildlage::gewuenscht(int k, long long rand) const
{
    const int h = ansicht.hoehen[std::size_t(k)];
    const QSize g = geraetegroesse(ansicht.breite, h, ansicht.dpr);
    if (g.isEmpty())
        return {};
    if (g.height() <= bandSchwelle)
        return {g, 0, g.height()};
    const long long t = oben[std::size_t(k)];
    const long long lv = std::clamp<long long>(-rand - t, 0, h);
    const long long lb = std::clamp<long long>(ansicht.fensterhoehe + rand - t, 0, h);
    if (lv >= lb)
        return {g, 0, 0};
    const int dv = int(std::floor(double(lv) * ansicht.dpr / raster)) * raster;
    const int db = std::min<long long>(g.height(), (long long)std::ceil(double(lb) * ansicht.dpr / raster) * raster);
    return {g, dv, db};
}

bool planfoto::deckt(const bildband &b) const
{
    return scharfHoehe > 0 && scharfGroesse == b.groesse && scharfVon <= b.von && scharfVon + scharfHoehe >= b.bis;
}

bildplan planen(const bildlage &lage, const std::vector<planfoto> &fotos, qint64 budget, bool eilig)
{
    bildplan plan;
    const bildansicht &ansicht = lage.ansicht;
    const long long rand = std::max(ansicht.fensterhoehe, 1);
    std::vector<int> reihe(fotos.size());
    std::iota(reihe.begin(), reihe.end(), 0);
    // How soon a photo is needed: the photos ahead in the direction of scrolling come before
    // those left behind, which were in view a moment ago and have their preview.
    std::vector<long long> weit(fotos.size()), rang(fotos.size());
    for (int k : reihe) {
        weit[std::size_t(k)] = lage.abstand(k);
        const bool dahinter = lage.richtung > 0 ? lage.oben[std::size_t(k)] < 0 : lage.oben[std::size_t(k)] >= ansicht.fensterhoehe;
        rang[std::size_t(k)] = dahinter ? 3 * weit[std::size_t(k)] : weit[std::size_t(k)];
    }
    std::stable_sort(reihe.begin(), reihe.end(), [&](int a, int b) { return rang[std::size_t(a)] < rang[std::size_t(b)]; });

    std::deque<planauftrag> sichtbar, naheVorschau, amRand, rest;
    std::vector<bool> behalten(fotos.size(), false);
    qint64 belegt = 0;
    for (int k : reihe) {
        const planfoto &s = fotos[std::size_t(k)];
        const long long a = weit[std::size_t(k)];
        const bildband ziel = a <= rand ? lage.gewuenscht(k, rand) : bildband{};
        const qint64 groesse = qint64(ziel.groesse.width()) * std::max(0, ziel.bis - ziel.von) * 4;
        // The photos in view always; the margin as far as the budget reaches.
        if (ziel.bis > ziel.von && (a == 0 || belegt + groesse <= budget)) {
            behalten[std::size_t(k)] = true;
            belegt += groesse;
        }
        if (s.aufgegeben)
            continue;
        if (s.laeuft) {
            // A job is stopped only when nothing it makes is wanted any more: a sharp copy for a
            // view that is gone, and no preview that is still missing.
            const bool vorschauFehlt = s.laeuftVorschau && !s.vorschauDa;
            const bool scharfGewollt = !s.laeuftGroesse.isEmpty() && behalten[std::size_t(k)] && s.laeuftGroesse == ziel.groesse;
            if (!vorschauFehlt && !scharfGewollt)
                plan.anhalten.push_back(k);
            continue;
        }
        planauftrag j;
        j.k = k;
        j.pruefen = !s.summeBekannt && !s.mitBytes;
        if (!s.vorschauDa)
            j.vorschau = vorschaugroesse(s.pixel);
        // Near the edge of a band the next one is asked for before it is reached. While the view
        // moves on at the keyboard's pace, the processor goes to previews ahead instead: a photo
        // passing through the window is gone before its sharp copy would arrive. A photo out of
        // view gets its quick preview before its sharp copy, so that it never enters the view
        // with nothing to show.
        const bool vorschauZuerst = a != 0 && !j.vorschau.isEmpty();
        if (!eilig && !vorschauZuerst && behalten[std::size_t(k)] && !s.deckt(lage.gewuenscht(k, rand / 2))) {
            j.groesse = ziel.groesse;
            j.von = ziel.von;
            j.bis = ziel.bis;
            (a == 0 ? sichtbar : amRand).push_back(j);
        } else if (!j.vorschau.isEmpty() || j.pruefen) {
            (!j.vorschau.isEmpty() && rang[std::size_t(k)] <= 6 * rand ? naheVorschau : rest).push_back(j);
        }
    }
    for (auto *teil : {&sichtbar, &naheVorschau, &amRand, &rest})
        std::copy(teil->begin(), teil->end(), std::back_inserter(plan.auftraege));

    // Copies beyond the margin stay while they fit, nearest first: scrolling back costs nothing.
    qint64 gehalten = 0;
    std::vector<int> uebrige;
    for (int k : reihe) {
        const planfoto &s = fotos[std::size_t(k)];
        if (s.scharfHoehe == 0)
            continue;
        const bool aktuell = s.scharfGroesse == geraetegroesse(ansicht.breite, ansicht.hoehen[std::size_t(k)], ansicht.dpr);
        if (behalten[std::size_t(k)])
            gehalten += s.scharfBytes;
        else if (aktuell && weit[std::size_t(k)] <= 3 * rand)
            uebrige.push_back(k);
        else
            plan.verwerfen.push_back(k);
    }
    for (int k : uebrige) {
        if (gehalten + fotos[std::size_t(k)].scharfBytes <= budget)
            gehalten += fotos[std::size_t(k)].scharfBytes;
        else
            plan.verwerfen.push_back(k);
    }
    return plan;
}

} // namespace bild
