#include "fenster/kontextmenue.h"

#include <QMenu>

namespace {

void eintrag(QMenu *m, const QString &text, befehl b, const kontextaktionen &k, bool moeglich = true)
{
    QAction *a = m->addAction(text);
    // The key is shown, and works while the menu is open; the window handles it otherwise.
    a->setShortcut(QKeySequence(tasteVon(b)));
    a->setShortcutVisibleInContextMenu(true);
    a->setEnabled(moeglich && bool(k.tun));
    QObject::connect(a, &QAction::triggered, m, [tun = k.tun, b] { tun(b); });
}

} // namespace

QMenu *kontextmenueOeffnen(QWidget *eltern, QPoint global, kontextaktionen k)
{
    auto *m = new QMenu(eltern);
    m->setAttribute(Qt::WA_DeleteOnClose);
    eintrag(m, QStringLiteral("Wiedergeben"), befehl::wiedergeben, k, k.punktDa);
    eintrag(m, QStringLiteral("Entfernen"), befehl::entfernen, k, k.punktDa);
    m->addSeparator();
    eintrag(m, QStringLiteral("Rückgängig"), befehl::rueckgaengig, k);
    eintrag(m, QStringLiteral("Wiederholen"), befehl::wiederholen, k);
    m->addSeparator();
    eintrag(m, QStringLiteral("Bilder hinzufügen…"), befehl::hinzufuegen, k);
    m->addSeparator();
    eintrag(m, QStringLiteral("Speichern"), befehl::speichern, k);
    eintrag(m, QStringLiteral("Speichern unter…"), befehl::speichernUnter, k);
    eintrag(m, QStringLiteral("Zum Verschicken speichern…"), befehl::verschicken, k);
    m->addSeparator();
    eintrag(m, QStringLiteral("Anleitung"), befehl::anleitung, k);
    eintrag(m, QStringLiteral("Schließen"), befehl::schliessen, k);
    m->popup(global);
    return m;
}
