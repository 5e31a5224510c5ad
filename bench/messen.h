#pragma once

#include <atomic>
#include <thread>
#include <vector>

// A field of /proc/self/status in MB ("VmRSS:", "VmHWM:"); -1 where there is none.
double statusMb(const char *feld);

// The median of the figures (the upper one of an even count); 0 for none.
double median(std::vector<double> v);

// The peak resident size while it lives, from the kernel's peak (reset at the start) and from
// sampling every millisecond, which also sees memory that is given back in between.
class rssSpitze
{
public:
    rssSpitze();
    ~rssSpitze();
    double beenden(); // MB

private:
    std::atomic<double> spitze{0};
    std::jthread leser;
};
