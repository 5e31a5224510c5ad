#include "fenster/kontextmenue.h"

#include <QMenu>

namespace fenster {

namespace {

void eintrag(QMenu *m, const QString &text, const QKeySequence &taste, const std::function<void()> &tun, bool moeglich = true)
{
    QAction *a = m->addAction(text);
    // The key is shown, and works while the menu is open; the window handles it otherwise.
    a->setShortcut(taste);
    a->setShortcutVisibleInContextMenu(true);
    a->setEnabled(moeglich && bool(tun));
    QObject::connect(a, &QAction::triggered, m, [tun] { tun(); });
}

} // namespace

QMenu *kontextmenueOeffnen(QWidget *eltern, QPoint global, kontextaktionen k)
{
    auto *m = new QMenu(eltern);
    m->setAttribute(Qt::WA_DeleteOnClose);
    eintrag(m, QStringLiteral("Wiedergeben"), QKeySequence(Qt::Key_W), k.wiedergeben, k.punktDa);
    eintrag(m, QStringLiteral("Entfernen"), QKeySequence(Qt::Key_E), k.entfernen, k.punktDa);
    m->addSeparator();
    eintrag(m, QStringLiteral("Rückgängig"), QKeySequence(Qt::CTRL | Qt::Key_Z), k.rueckgaengig);
    eintrag(m, QStringLiteral("Wiederholen"), QKeySequence(Qt::CTRL | Qt::Key_Y), k.wiederholen);
    m->addSeparator();
    eintrag(m, QStringLiteral("Bilder hinzufügen…"), QKeySequence(Qt::CTRL | Qt::Key_O), k.hinzufuegen);
    m->addSeparator();
    eintrag(m, QStringLiteral("Speichern"), QKeySequence(Qt::Key_S), k.speichern);
    eintrag(m, QStringLiteral("Speichern unter…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), k.speichernUnter);
    eintrag(m, QStringLiteral("Zum Verschicken speichern…"), QKeySequence(Qt::Key_V), k.verschicken);
    m->addSeparator();
    eintrag(m, QStringLiteral("Anleitung"), QKeySequence(Qt::Key_F1), k.anleitung);
    eintrag(m, QStringLiteral("Schließen"), QKeySequence(Qt::ALT | Qt::Key_F4), k.schliessen);
    m->popup(global);
    return m;
}

} // namespace fenster
