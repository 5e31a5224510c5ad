// The real program on the X display of DISPLAY (scripts/dienste.sh: xvfb_starten): the time from
// its start until the first photo is on the screen, read back from the screen, with 2, 50 and 200
// photos of 24 MP, and with a sound server that accepts and never answers (the test recording
// must not hold the first frame back); the resident memory 25 s after the start.
//   fenster_bench [PROGRAMM]   (default: the klangmal built next to this benchmark)
#include "benchfotos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

double statusMb(qint64 pid, const char *feld)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &zeile : status.readAll().split('\n'))
        if (zeile.startsWith(feld))
            return zeile.mid(qsizetype(qstrlen(feld))).trimmed().split(' ').front().toDouble() / 1024.0;
    return -1;
}

// The colour the middle of photo 0 has once it is drawn, whatever the resample: its mean there.
bool fotoFarbe(QColor c)
{
    // The benchmark photos are smooth fields; grey placeholders, the window's background and an
    // unpainted (black) window are all far from the field's colour in the middle of photo 0.
    return c.saturation() > 40 && c.value() > 40;
}

struct messung
{
    double bild = -1;
    double rss = -1;
};

messung starten(const QString &programm, const QStringList &bilder, bool stummerServer)
{
    QTemporaryDir ordner;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Listens and never accepts: the kernel completes the connection, nobody answers.
    const int stumm = stummerServer ? socket(AF_INET, SOCK_STREAM, 0) : -1;
    if (stumm >= 0) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (bind(stumm, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && listen(stumm, 64) == 0
            && getsockname(stumm, reinterpret_cast<sockaddr *>(&a), &n) == 0)
            umgebung.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("tcp:127.0.0.1:%1").arg(ntohs(a.sin_port)));
    }
    QProcess p;
    p.setProcessEnvironment(umgebung);
    p.setWorkingDirectory(ordner.path());
    p.setStandardErrorFile(QProcess::nullDevice());
    QScreen *schirm = QGuiApplication::primaryScreen();
    // The middle of photo 0 at the window's start geometry: 0.15 and 0.12 of the screen, plus
    // half the window's width and a third of its height.
    const QSize s = schirm->geometry().size();
    const QPoint mitte(int(0.15 * s.width()) + int(0.7 * s.width()) / 2, int(0.12 * s.height()) + int(0.7 * s.height()) / 3);
    messung m;
    QElapsedTimer uhr;
    uhr.start();
    p.start(programm, bilder);
    while (uhr.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        const QColor c = schirm->grabWindow(0, mitte.x(), mitte.y(), 1, 1).toImage().pixelColor(0, 0);
        if (fotoFarbe(c)) {
            m.bild = uhr.nsecsElapsed() / 1e6;
            break;
        }
        QTest::qWait(5);
    }
    while (uhr.elapsed() < 25000 && p.state() != QProcess::NotRunning)
        QTest::qWait(100);
    m.rss = statusMb(p.processId(), "VmRSS:");
    p.kill();
    p.waitForFinished();
    if (stumm >= 0)
        close(stumm);
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QString programm = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                      : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/start/klangmal"));
    std::printf("Programm: %s\n", qPrintable(programm));
    benchFotos(200);
    starten(programm, benchFotos(2), false); // once unmeasured: the libraries come into the page cache
    std::printf("%-40s %12s %12s\n", "Fall", "erstes Foto", "RSS nach 25 s");
    std::vector<messung> m;
    for (const auto &[anzahl, stumm] : {std::pair{2, false}, std::pair{50, false}, std::pair{200, false}, std::pair{2, true}}) {
        m.push_back(starten(programm, benchFotos(anzahl), stumm));
        const QString fall = QStringLiteral("%1 Fotos zu 24 MP%2").arg(anzahl).arg(stumm ? QStringLiteral(", stummer Tonserver") : QString());
        std::printf("%-40s %9.0f ms %9.0f MB\n", qPrintable(fall), m.back().bild, m.back().rss);
        std::fflush(stdout);
    }
    std::printf("erstes Foto, 200 / 2 Fotos: %.2f (Ziel <= 1.3); mit stummem Tonserver / ohne: %.2f\n", m[2].bild / m[0].bild,
                m[3].bild / m[0].bild);
    return 0;
}
