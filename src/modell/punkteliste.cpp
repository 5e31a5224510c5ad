#include "modell/punkteliste.h"

#include "ton/aufnahme.h"

void punkteliste::loeschen(int i)
{
    if (i < 0 || i >= anzahl())
        return;
    fotonummer.erase(fotonummer.begin() + i);
    horizontal.erase(horizontal.begin() + i);
    vertikal.erase(vertikal.begin() + i);
    farbe.erase(farbe.begin() + i);
    punkte.erase(punkte.begin() + i);
    aufnahme.erase(aufnahme.begin() + i);
}
