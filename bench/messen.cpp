/*
 * Reads this process's memory figures from /proc and takes medians. rssSpitze asks the kernel to
 * reset its peak, then a thread keeps the highest sample in an atomic until beenden() joins it and
 * returns the larger of both peaks.
 */
#include "messen.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstring>

double statusMb(const char *feld)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &zeile : status.readAll().split('\n'))
        if (zeile.startsWith(feld))
            return zeile.mid(qsizetype(std::strlen(feld))).trimmed().split(' ').front().toDouble() / 1024.0;
    return -1;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

rssSpitze::rssSpitze()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    f.close();
    leser = std::jthread([this](std::stop_token halt) {
        while (!halt.stop_requested()) {
            const double jetzt = statusMb("VmRSS:");
            double bisher = spitze.load();
            // A failed exchange reloads bisher, so a higher value is not overwritten.
            while (jetzt > bisher && !spitze.compare_exchange_weak(bisher, jetzt)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

// The jthread stops and joins itself here; declared after spitze, it is destroyed first, while the
// atomic it writes still exists.
rssSpitze::~rssSpitze() = default;

double rssSpitze::beenden()
{
    leser.request_stop();
    if (leser.joinable())
        leser.join();
    return std::max(spitze.load(), statusMb("VmHWM:"));
}
