/*
 * Fills a popup menu with the window's commands and hands the chosen one to the callback in
 * `kontextaktionen`. Each entry pairs its text with one modell::befehl, from which come both the
 * key shown and the command sent.
 */
#include "fenster/kontextmenue.h"

#include <QMenu>

namespace fenster {

namespace {

void eintrag(QMenu *m, const QString &text, modell::befehl b, const kontextaktionen &k, bool moeglich = true)
{
    QAction *a = m->addAction(text);
    // The key is shown, and works while the menu is open; the window handles it otherwise.
    a->setShortcut(QKeySequence(modell::tasteVon(b)));
    a->setShortcutVisibleInContextMenu(true);
    // An empty `tun` disables the entry, since calling an empty std::function would throw.
    a->setEnabled(moeglich && bool(k.tun));
    // `tun` is copied into the connection because `k` is gone once popup() has returned, while the
    // menu is still open.
    QObject::connect(a, &QAction::triggered, m, [tun = k.tun, b] { tun(b); });
}

} // namespace

QMenu *kontextmenueOeffnen(QWidget *eltern, QPoint global, kontextaktionen k)
{
    auto *m = new QMenu(eltern);
    m->setAttribute(Qt::WA_DeleteOnClose);
    // Only this entry and the next depend on a point; the others keep the default of `moeglich`.
    eintrag(m, QStringLiteral("Wiedergeben"), modell::befehl::wiedergeben, k, k.punktDa);
    eintrag(m, QStringLiteral("Entfernen"), modell::befehl::entfernen, k, k.punktDa);
    m->addSeparator();
    eintrag(m, QStringLiteral("Rückgängig"), modell::befehl::rueckgaengig, k);
    eintrag(m, QStringLiteral("Wiederholen"), modell::befehl::wiederholen, k);
    m->addSeparator();
    eintrag(m, QStringLiteral("Bilder hinzufügen…"), modell::befehl::hinzufuegen, k);
    m->addSeparator();
    eintrag(m, QStringLiteral("Speichern"), modell::befehl::speichern, k);
    eintrag(m, QStringLiteral("Speichern unter…"), modell::befehl::speichernUnter, k);
    eintrag(m, QStringLiteral("Zum Verschicken speichern…"), modell::befehl::verschicken, k);
    m->addSeparator();
    eintrag(m, QStringLiteral("Anleitung"), modell::befehl::anleitung, k);
    eintrag(m, QStringLiteral("Schließen"), modell::befehl::schliessen, k);
    m->popup(global);
    return m;
}

} // namespace fenster
