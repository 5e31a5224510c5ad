// The cost of keeping a recording safe: one journal record per finished recording, written and
// flushed to the disk by the journal's own thread. Prints the time the window spends handing a
// record over (what the user could feel), the time until it is on the disk, and as the baseline
// measured in the same run the same bytes written to a new file with one fsync.
#include "messen.h"
#include "erhalt/journalschreiber.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir ordner(QDir::currentPath() + QStringLiteral("/journal_bench-XXXXXX"));
    // A one-minute recording as the converter makes it: 32 kb/s, about 240 KB. The photos do not
    // enter the journal at all, so their number and size cannot change these figures.
    const QByteArray mp3(240 * 1024, 'm');
    constexpr int runden = 21;

    std::vector<double> uebergabe, aufDerPlatte, grundlinie;
    for (int r = 0; r < runden; ++r) {
        erhalt::journalschreiber j(ordner.path(), {{QStringLiteral("/bilder/a.jpg"), 4200000, 0, 1, 0}});
        j.punkt({{0, 0.5, 0.5, modell::rotDunkel}, quint64(r), mp3, {}}); // the file exists from here
        j.abwarten();
        QElapsedTimer t;
        t.start();
        j.punkt({{0, 0.25, 0.75, modell::rotDunkel}, quint64(r + 1000), mp3, {}});
        uebergabe.push_back(double(t.nsecsElapsed()) / 1e6);
        j.abwarten();
        aufDerPlatte.push_back(double(t.nsecsElapsed()) / 1e6);
        j.verwerfen();
        j.abwarten();

        QFile f(ordner.filePath(QStringLiteral("grundlinie")));
        t.restart();
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(mp3) != mp3.size() || !f.flush())
            return 1;
        ::fdatasync(f.handle());
        f.close();
        grundlinie.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double platte = median(aufDerPlatte), basis = median(grundlinie);
    std::printf("Journal, one 60 s recording (%lld KB), median of %d:\n", qlonglong(mp3.size() / 1024), runden);
    std::printf("  handed over on the window's thread: %8.3f ms\n", median(uebergabe));
    std::printf("  on the disk (journal thread)      : %8.3f ms\n", platte);
    std::printf("  baseline, same bytes + fdatasync  : %8.3f ms\n", basis);
    std::printf("  ratio on the disk / baseline      : %8.2f\n", platte / basis);
    return 0;
}
