#pragma once

// Driving the real program on the X display (scripts/dienste.sh: xvfb_starten) as a user would:
// started with its own data folder, its windows found and focused by xdotool, closed as a window
// manager closes them. For tests that link Qt6::Gui and libxcb (PkgConfig::XCB).

#include "dienste.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace xprogramm {

struct ergebnis
{
    bool ok = false;
    QByteArray aus;
    QString fehler;
};

// A short helper program with explicit arguments, a time limit and its exit status checked.
inline ergebnis ausfuehren(const QString &programm, const QStringList &argumente, int frist = 15000)
{
    QProcess p;
    p.start(programm, argumente);
    ergebnis e;
    const QString aufruf = programm + u' ' + argumente.join(u' ');
    if (!p.waitForStarted(frist)) {
        e.fehler = aufruf + QStringLiteral(": startet nicht: ") + p.errorString();
        return e;
    }
    if (!p.waitForFinished(frist)) {
        p.kill();
        p.waitForFinished();
        e.fehler = aufruf + QStringLiteral(": nach %1 ms abgebrochen").arg(frist);
        return e;
    }
    e.aus = p.readAllStandardOutput();
    e.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!e.ok)
        e.fehler = aufruf + QStringLiteral(": Status %1: ").arg(p.exitCode()) +
                   QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return e;
}

inline ergebnis xdotool(const QStringList &argumente)
{
    return ausfuehren(QStringLiteral("xdotool"), argumente);
}

// The test itself talks to the X server: without one it is skipped (or fails under scripts/test).
#define X_NOETIG()                                                                                     \
    DIENST_NOETIG(QGuiApplication::platformName() == u"xcb",                                           \
                  QStringLiteral("Kein X-Display unter DISPLAY=\"%1\" (scripts/dienste.sh: xvfb_starten)") \
                      .arg(qEnvironmentVariable("DISPLAY")))

// The PulseAudio null sink of scripts/dienste.sh, whose monitor is the default input.
#define SENKE_NOETIG()                                                                                          \
    do {                                                                                                        \
        const xprogramm::ergebnis senken_ = xprogramm::ausfuehren(QStringLiteral("pactl"),                      \
                                                                  {QStringLiteral("list"), QStringLiteral("short"), \
                                                                   QStringLiteral("sinks")});                   \
        DIENST_NOETIG(senken_.ok && senken_.aus.contains("klangmal_null"),                                     \
                      QStringLiteral("Keine PulseAudio-Senke klangmal_null (scripts/dienste.sh: audio_starten) ") + \
                          senken_.fehler);                                                                      \
    } while (0)

// The colour of the photo the program is started with: nothing else on the screen has it.
inline const QColor fotoblau(0x30, 0x70, 0xc0);

// That photo, foto.png in `ordner`: 800 × 600 fills the window's height, and every pixel of it is
// known. False when it cannot be written.
inline bool fotoSchreiben(const QTemporaryDir &ordner)
{
    QImage foto(800, 600, QImage::Format_RGB32);
    foto.fill(fotoblau);
    return ordner.isValid() && foto.save(ordner.filePath(QStringLiteral("foto.png")));
}

// New folders for a test: the working folder with the photo, and the program's data folder, so
// that its recovery journals are this test's alone.
inline bool ordnerAnlegen(std::unique_ptr<QTemporaryDir> &ordner, std::unique_ptr<QTemporaryDir> &daten)
{
    ordner = std::make_unique<QTemporaryDir>();
    daten = std::make_unique<QTemporaryDir>();
    return daten->isValid() && fotoSchreiben(*ordner);
}

// Asks a window to close as a window manager's close button does: WM_DELETE_WINDOW.
inline bool schliessen(const QString &fenster)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = fenster.toUInt();
    e.type = atom("WM_PROTOCOLS");
    e.data.data32[0] = atom("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    // Checked: the answer comes only once the server has handled the request.
    xcb_generic_error_t *fehler = xcb_request_check(
        c, xcb_send_event_checked(c, 0, e.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&e)));
    const bool ok = !fehler;
    std::free(fehler);
    xcb_disconnect(c);
    return ok;
}

inline QRect geometrie(const QString &fenster)
{
    const ergebnis e = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), fenster});
    QRect r;
    for (const QByteArray &zeile : e.aus.split('\n')) {
        const int wert = zeile.mid(zeile.indexOf('=') + 1).toInt();
        if (zeile.startsWith("X="))
            r.moveLeft(wert);
        else if (zeile.startsWith("Y="))
            r.moveTop(wert);
        else if (zeile.startsWith("WIDTH="))
            r.setWidth(wert);
        else if (zeile.startsWith("HEIGHT="))
            r.setHeight(wert);
    }
    return r;
}

// The real program, started in `ordner` with its own data folder, so that its recovery journals
// are this test's alone. Killed, if it still runs, when the object goes.
class programm
{
public:
    programm(const QString &pfad, const QStringList &argumente, const QString &ordner, const QString &daten,
             const QProcessEnvironment &mehr = {})
    {
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        umgebung.insert(QStringLiteral("XDG_DATA_HOME"), daten);
        for (const QString &name : mehr.keys())
            umgebung.insert(name, mehr.value(name));
        p.setProcessEnvironment(umgebung);
        p.setWorkingDirectory(ordner);
        p.start(pfad, argumente);
        gestartet = p.waitForStarted(10000);
    }
    ~programm()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
    }

    QString pid() const { return QString::number(p.processId()); }

    // Its visible windows titled "Klangmal" (the working window and its message boxes). xdotool
    // joins its conditions by "or" unless told --all: another program's windows would match by name.
    QStringList fenster() const
    {
        const ergebnis e = xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid(),
                                    QStringLiteral("--name"), QStringLiteral("Klangmal$")});
        return QString::fromLatin1(e.aus).trimmed().split(u'\n', Qt::SkipEmptyParts);
    }

    // Waits until it shows exactly `zahl` such windows; false after `frist` ms.
    bool fensterZahl(qsizetype zahl, int frist = 15000)
    {
        return QTest::qWaitFor([&] { return p.state() == QProcess::Running && fenster().size() == zahl; }, frist);
    }

    // The one of its windows that is not `ausser`, once there is one.
    QString anderesFenster(const QString &ausser, int frist = 15000)
    {
        QString gefunden;
        (void)QTest::qWaitFor([&] {
            for (const QString &f : fenster())
                if (f != ausser)
                    gefunden = f;
            return !gefunden.isEmpty();
        }, frist);
        return gefunden;
    }

    // What it has written to stderr so far.
    QByteArray fehlerausgabe() { return stderrText += p.readAllStandardError(); }

    QProcess p;
    bool gestartet = false;

private:
    QByteArray stderrText;
};

// Moves the pointer to (x, y) on the screen and waits until it is there. (xdotool's --sync waits
// for a movement, which never comes when the pointer is there already.)
inline bool zeigen(int x, int y)
{
    const ergebnis wo = xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    if (wo.aus.contains(QByteArray("X=" + QByteArray::number(x) + '\n')) && wo.aus.contains(QByteArray("Y=" + QByteArray::number(y) + '\n')))
        return true;
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x), QString::number(y)}).ok;
}

// Gives a window the keyboard (there is no window manager to do it).
inline bool fokus(const QString &fenster)
{
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), fenster}).ok;
}

// The working window of `p`, the large one (message boxes are far smaller), once it shows: its
// id and place on the screen, and it gets the keyboard. False after `frist` ms.
inline bool arbeitsfensterFinden(programm &p, QString &fenster, QRect &ort, int frist = 20000)
{
    const bool da = QTest::qWaitFor([&] {
        for (const QString &f : p.fenster())
            if (geometrie(f).width() >= 1000) {
                fenster = f;
                return true;
            }
        return false;
    }, frist);
    if (!da) {
        qWarning("Kein Arbeitsfenster: %s", p.fehlerausgabe().constData());
        return false;
    }
    ort = geometrie(fenster);
    return fokus(fenster);
}

} // namespace xprogramm

// The main of a test that drives the real program: it talks to the X server itself, and without
// one it says that the display is missing instead of the platform plugin aborting.
#define XTEST_MAIN(Klasse)                                   \
    int main(int argc, char **argv)                          \
    {                                                        \
        qputenv("QT_QPA_PLATFORM", "xcb;offscreen");         \
        QGuiApplication app(argc, argv);                     \
        Klasse t;                                            \
        QTEST_SET_MAIN_SOURCE_PATH                           \
        return QTest::qExec(&t, argc, argv);                 \
    }
