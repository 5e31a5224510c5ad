#pragma once

// One run of the real program on the X display, played as a user plays it: started in a working
// folder with its own data folder (and, when asked, its own temporary folder), its questions
// answered with the keyboard, points recorded with left Ctrl, s pressed and the page read back.
// For tests that link Qt6::Gui and libxcb (PkgConfig::XCB).

#include "xprogramm.h"

#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <set>

namespace xsitzung {

using xprogramm::xdotool;

// The whole file; empty when it cannot be read.
inline QByteArray dateiLesen(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a written page holds, as the receiver's browser would read it.
struct seiteninhalt
{
    int fotos = 0;
    int punkte = 0;
    // Each point's place as canvas pixels of a window 1344 wide with photo 0 at the top, rounded:
    // the spot the test pointed at. Points on later photos count by their photo number in y's
    // thousands.
    std::multiset<std::pair<int, int>> orte;
};

inline seiteninhalt seiteLesen(const QByteArray &seite, int breite = 1344)
{
    seiteninhalt s;
    s.fotos = int(seite.count("].src = \"data:image"));
    s.punkte = int(seite.count("<audio id=\""));
    static const QRegularExpression px(QStringLiteral("  px\\[(\\d+)\\] = Math\\.floor\\(([^ ]+) \\* t\\.width\\);"));
    static const QRegularExpression py(QStringLiteral("  py\\[(\\d+)\\] = Math\\.floor\\(([^ ]+) \\* fh\\[(\\d+)\\]"));
    static const QRegularExpression fh(QStringLiteral("\n  fh\\[(\\d+)\\] = Math\\.floor\\((\\d+) / (\\d+) \\* t\\.width\\);"));
    const QString text = QString::fromLatin1(seite);
    std::vector<double> seitenverhaeltnis;
    for (auto it = fh.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (std::size_t(m.captured(1).toInt()) == seitenverhaeltnis.size())
            seitenverhaeltnis.push_back(m.captured(2).toDouble() / m.captured(3).toDouble());
    }
    std::map<int, int> x;
    for (auto it = px.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        x[m.captured(1).toInt()] = int(std::lround(m.captured(2).toDouble() * breite));
    }
    for (auto it = py.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const int foto = m.captured(3).toInt();
        const double hoch = std::size_t(foto) < seitenverhaeltnis.size() ? seitenverhaeltnis[std::size_t(foto)] * breite : 0;
        s.orte.insert({x[m.captured(1).toInt()], foto * 1000 + int(std::lround(m.captured(2).toDouble() * hoch))});
    }
    return s;
}

class lauf
{
public:
    // Starts the program; `tmp` (optional) becomes its temporary folder unless `mehr` names one.
    lauf(const QStringList &argumente, const QString &ordner, const QString &daten, const QString &tmp = {},
         const QProcessEnvironment &mehr = {})
        : arbeitsordner(ordner)
    {
        QProcessEnvironment umgebung = mehr;
        if (!tmp.isEmpty() && !umgebung.contains(QStringLiteral("TMPDIR")))
            umgebung.insert(QStringLiteral("TMPDIR"), tmp);
        // Another build of the program may be tried with the same test (KLANGMAL_PROGRAMM).
        const QString programm = qEnvironmentVariable("KLANGMAL_PROGRAMM", QStringLiteral(KLANGMAL_PROGRAMM));
        p = std::make_unique<xprogramm::programm>(programm, argumente, ordner, daten, umgebung);
    }
    ~lauf() { xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}); }

    bool gestartet() const { return p->gestartet; }
    xprogramm::programm &prozess() { return *p; }
    QByteArray fehlerausgabe() { return p->fehlerausgabe(); }

    // The small windows of the program (message boxes and questions), once there are `zahl`.
    QStringList boxen(int frist = 15000)
    {
        QStringList b;
        (void)QTest::qWaitFor([&] {
            b.clear();
            for (const QString &f : p->fenster())
                if (xprogramm::geometrie(f).width() < 1000)
                    b << f;
            return !b.isEmpty();
        }, frist);
        return b;
    }

    // Answers the one small window with a key (such as "Return" or "alt+v"); false when none shows.
    bool antworten(const QString &taste, int frist = 15000)
    {
        const QStringList b = boxen(frist);
        if (b.size() != 1 || !xprogramm::fokus(b.front()))
            return false;
        return xdotool({QStringLiteral("key"), taste}).ok
               && QTest::qWaitFor([&] { return !p->fenster().contains(b.front()); }, 10000);
    }

    // Waits for the working window, which gets the keyboard.
    bool arbeitsfenster(int frist = 20000) { return xprogramm::arbeitsfensterFinden(*p, fenster, ort, frist); }

    bool zeigen(int x, int y) { return xprogramm::zeigen(ort.x() + x, ort.y() + y); }

    // A point at (x, y): left Ctrl held for `sekunden`, then released unless told not to.
    bool punkt(int x, int y, double sekunden, bool loslassen = true)
    {
        if (!zeigen(x, y) || !xdotool({QStringLiteral("keydown"), QStringLiteral("Control_L")}).ok)
            return false;
        QTest::qWait(int(sekunden * 1000));
        return !loslassen || xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}).ok;
    }

    bool taste(const QString &name, int x = 20, int y = 20)
    {
        return zeigen(x, y) && xdotool({QStringLiteral("key"), name}).ok;
    }

    // Presses s and waits until `name` is a whole page written after the press; empty when none comes.
    QByteArray speichern(const QString &name = QStringLiteral("feedback.html"), int frist = 30000)
    {
        const QString pfad = QDir(arbeitsordner).filePath(name);
        const QByteArray vorher = dateiLesen(pfad);
        QFile::remove(pfad);
        if (!taste(QStringLiteral("s")))
            return {};
        QByteArray text;
        const bool da = QTest::qWaitFor([&] { return (text = dateiLesen(pfad)).endsWith("</html>\n"); }, frist);
        if (!da && !vorher.isEmpty() && !QFile::exists(pfad)) {
            // Put back what the test took away, so that what follows sees the folder as it was.
            QFile f(pfad);
            if (f.open(QIODevice::WriteOnly))
                f.write(vorher);
        }
        return da ? text : QByteArray();
    }

    // Waits until the program's stderr holds `text`.
    bool sagt(const QString &text, int frist = 15000)
    {
        return QTest::qWaitFor([&] { return QString::fromUtf8(p->fehlerausgabe()).contains(text); }, frist);
    }

    bool schliessen() { return xprogramm::schliessen(fenster); }
    bool beendet(int frist = 15000) { return p->p.waitForFinished(frist); }

    bool toeten()
    {
        if (::kill(pid_t(p->p.processId()), SIGKILL) != 0)
            return false;
        xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")});
        return p->p.waitForFinished(5000);
    }

    QString fenster;
    QRect ort;

private:
    QString arbeitsordner;
    std::unique_ptr<xprogramm::programm> p;
};

} // namespace xsitzung
