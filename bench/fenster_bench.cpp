// The real program on the X display of DISPLAY (scripts/dienste.sh: xvfb_starten), read back from
// the screen: the time from its start until its window is painted and until the first photo is on
// the screen, with 2, 20, 50 and 200 photos of 24 MP, with a 30000 × 30000 PNG or a small one
// first, and with a sound server that accepts and never answers (the test recording must not hold
// the first frame back); the peak and the current resident memory 25 s after the start.
//   fenster_bench [PROGRAMM]   (default: the klangmal built next to this benchmark)
#include "benchfotos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
    double fenster = -1; // the middle of photo 0 shows anything but the screen's background
    double bild = -1;    // … shows the photo
    double spitze = -1;  // peak resident memory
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
    const QColor hintergrund = schirm->grabWindow(0, mitte.x(), mitte.y(), 1, 1).toImage().pixelColor(0, 0);
    QElapsedTimer uhr;
    uhr.start();
    p.start(programm, bilder);
    while (uhr.elapsed() < 25000 && p.state() != QProcess::NotRunning && m.bild < 0) {
        const QColor c = schirm->grabWindow(0, mitte.x(), mitte.y(), 1, 1).toImage().pixelColor(0, 0);
        if (m.fenster < 0 && c != hintergrund)
            m.fenster = uhr.nsecsElapsed() / 1e6;
        if (fotoFarbe(c))
            m.bild = uhr.nsecsElapsed() / 1e6;
        QTest::qWait(5);
    }
    while (uhr.elapsed() < 25000 && p.state() != QProcess::NotRunning)
        QTest::qWait(100);
    m.spitze = statusMb(p.processId(), "VmHWM:");
    m.rss = statusMb(p.processId(), "VmRSS:");
    p.kill();
    p.waitForFinished();
    QTest::qWait(300); // the window has gone from the screen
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
                                      : QStringLiteral(KLANGMAL_PROGRAMM);
    std::printf("Programm: %s\n", qPrintable(programm));
    struct fall
    {
        QString name;
        QStringList bilder;
        bool stumm = false;
    };
    const std::vector<fall> faelle{
        {QStringLiteral("2 Fotos zu 24 MP"), benchFotos(2)},
        {QStringLiteral("20 Fotos zu 24 MP"), benchFotos(20)},
        {QStringLiteral("50 Fotos zu 24 MP"), benchFotos(50)},
        {QStringLiteral("200 Fotos zu 24 MP"), benchFotos(200)},
        {QStringLiteral("kleines PNG zuerst, dann 2 Fotos"), QStringList{benchPng(800, 600)} + benchFotos(2)},
        {QStringLiteral("PNG 30000 x 30000 zuerst, dann 2 Fotos"), QStringList{benchPng(30000, 30000)} + benchFotos(2)},
        {QStringLiteral("2 Fotos, stummer Tonserver"), benchFotos(2), true},
    };
    starten(programm, benchFotos(2), false); // once unmeasured: the libraries come into the page cache
    std::printf("%-40s %10s %12s %12s %12s\n", "Fall", "Fenster", "erstes Foto", "Spitzen-RSS", "RSS nach 25 s");
    std::vector<messung> m;
    for (const fall &f : faelle) {
        m.push_back(starten(programm, f.bilder, f.stumm));
        std::printf("%-40s %7.0f ms %9.0f ms %9.0f MB %9.0f MB\n", qPrintable(f.name), m.back().fenster, m.back().bild,
                    m.back().spitze, m.back().rss);
        std::fflush(stdout);
    }
    qint64 bytes200 = 0;
    for (const QString &pfad : faelle[3].bilder)
        bytes200 += QFileInfo(pfad).size();
    std::printf("erstes Foto, 200 / 2 Fotos: %.2f (Ziel <= 1.3)\n", m[3].bild / m[0].bild);
    std::printf("Fenster, PNG 30000^2 / kleines PNG zuerst: %.2f (Ziel <= 1.3)\n", m[5].fenster / m[4].fenster);
    std::printf("Spitzen-RSS bei 200 Fotos: %.0f MB; Dateien + 300 MB = %.0f MB\n", m[3].spitze, bytes200 / 1048576.0 + 300);
    std::printf("erstes Foto mit stummem Tonserver / ohne: %.2f\n", m[6].bild / m[0].bild);
    return 0;
}
