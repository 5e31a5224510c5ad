#pragma once

// The program's file dialogs driven by their keys and files dropped onto its windows from a drag
// source of the test's own (ziehquelle, as a file manager drags), for the tests on the X display.
#include "xprogramm.h"

#include <QProcess>
#include <QStringList>
#include <QTest>

namespace xprogramm {

inline QString fenstername(const QString &fenster)
{
    return QString::fromUtf8(xdotool({QStringLiteral("getwindowname"), fenster}).aus).trimmed();
}

// A window of the program titled `name`, once it shows.
inline QString fensterNamens(const programm &p, const QString &name, int frist = 15000)
{
    QString gefunden;
    (void)QTest::qWaitFor([&] {
        const ergebnis e = xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    p.pid(), QStringLiteral("--name"), name});
        gefunden = QString::fromLatin1(e.aus).trimmed().section(u'\n', 0, 0);
        return !gefunden.isEmpty();
    }, frist);
    return gefunden;
}

// Types into the dialog `fenster` and presses Return until it has gone: the first Return may only
// close the name completer's list.
inline bool dialogAusfuellen(const programm &p, const QString &fenster, const QString &text, bool ersetzen = false)
{
    if (!fokus(fenster))
        return false;
    QTest::qWait(300);
    if (ersetzen && !xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}).ok)
        return false;
    if (!text.isEmpty() && !xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text}).ok)
        return false;
    for (int versuch = 0; versuch < 3; ++versuch) {
        QTest::qWait(300);
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        const bool weg = QTest::qWaitFor([&] {
            const ergebnis e = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), p.pid(),
                                        QStringLiteral("--name"), fenstername(fenster).isEmpty() ? QStringLiteral("^$") : QStringLiteral("^") + fenstername(fenster) + u'$'});
            return !e.aus.contains(fenster.toLatin1());
        }, 1500);
        if (weg)
            return true;
    }
    return false;
}

// Drags `was` from a drag source of its own at the screen's bottom right onto (x, y) and drops it
// there, as a user drags files from a file manager. True when the target took the drop.
inline bool ablegen(const QStringList &was, int x, int y)
{
    QProcess quelle;
    quelle.start(QStringLiteral(KLANGMAL_ZIEHQUELLE), QStringList{QStringLiteral("1780"), QStringLiteral("940")} + was);
    if (!quelle.waitForStarted(10000) || !QTest::qWaitFor([&] { return quelle.canReadLine() || quelle.readAllStandardOutput().contains("bereit"); }, 10000))
        return false;
    QTest::qWait(500); // its window mapped
    const auto schritt = [](const QStringList &a) { return xdotool(a).ok; };
    bool ok = zeigen(1830, 990) && schritt({QStringLiteral("mousedown"), QStringLiteral("1")});
    QTest::qWait(300);
    // In two steps: the drag begins on the first movement and finds its target on the second.
    ok = ok && schritt({QStringLiteral("mousemove"), QString::number(x - 30), QString::number(y - 30)});
    QTest::qWait(300);
    ok = ok && schritt({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    QTest::qWait(300);
    ok = ok && schritt({QStringLiteral("mouseup"), QStringLiteral("1")});
    if (!quelle.waitForFinished(15000)) {
        quelle.kill();
        quelle.waitForFinished();
        return false;
    }
    return ok && quelle.readAllStandardOutput().contains("abgelegt");
}

} // namespace xprogramm
