/*
 * Polls a width through one callback and calls the other when it differs from the last one seen;
 * each check arms the single-shot timer again.
 */
#include "modell/breitenwaechter.h"

namespace modell {

breitenwaechter::breitenwaechter(int bildschirmBreite, std::function<int()> fensterBreite, std::function<void()> erneuern, QObject *parent)
    : QObject(parent), altebreite(bildschirmBreite), fensterBreite(std::move(fensterBreite)),
      erneuernAufruf(std::move(erneuern))
{
    takt.setSingleShot(true);
    takt.setInterval(1000);
    connect(&takt, &QTimer::timeout, this, &breitenwaechter::pruefen);
    takt.start();
}

void breitenwaechter::pruefen()
{
    const int breite = fensterBreite();
    if (breite != altebreite) {
        // Stored before the call, so a check made from inside the callback finds no difference.
        altebreite = breite;
        erneuernAufruf();
    }
    takt.start();
}

} // namespace modell
