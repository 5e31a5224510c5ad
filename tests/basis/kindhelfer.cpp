// A child for the tests of the child-process runner that behaves alike on every system, where
// the tests once asked sh: kindhelfer WHAT [NUMBER | FILE]
//   zurueck        copies standard input to standard output
//   fertig         reads standard input to its end, then writes "fertig"
//   fehler         writes two lines to standard error and ends with status 3
//   fehlerflut N   writes N bytes to standard error
//   nullen N       writes N zero bytes to standard output, without end for -1
//   schlafen S     sleeps S seconds without reading
//   absturz        crashes
//   enkel FILE     starts a grandchild that sleeps 300 s, writes its process id to FILE, and waits

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

namespace {

void schreiben(std::FILE *ziel, long long n)
{
    const std::vector<char> nullen(65536, '\0');
    while (n != 0) {
        const size_t stueck = n < 0 ? nullen.size() : size_t(std::min<long long>(n, static_cast<long long>(nullen.size())));
        if (std::fwrite(nullen.data(), 1, stueck, ziel) != stueck)
            return;
        if (n > 0)
            n -= (long long)stueck;
    }
    std::fflush(ziel);
}

long long enkelStarten(const char *selbst)
{
#ifdef _WIN32
    std::string zeile = std::string("\"") + selbst + "\" schlafen 300";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, zeile.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return (long long)pi.dwProcessId;
#else
    pid_t pid = 0;
    char schlafen[] = "schlafen", dauer[] = "300";
    char *argumente[] = {const_cast<char *>(selbst), schlafen, dauer, nullptr};
    if (posix_spawn(&pid, selbst, nullptr, nullptr, argumente, environ) != 0)
        return -1;
    return (long long)pid;
#endif
}

} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    const std::string was = argc > 1 ? argv[1] : "";
    const char *wert = argc > 2 ? argv[2] : "0";
    if (was == "zurueck" || was == "fertig") {
        char puffer[65536];
        size_t n = 0;
        while ((n = std::fread(puffer, 1, sizeof puffer, stdin)) > 0)
            if (was == "zurueck")
                std::fwrite(puffer, 1, n, stdout);
        if (was == "fertig")
            std::fputs("fertig\n", stdout);
        return 0;
    }
    if (was == "fehler") {
        std::fputs("erste\nzweite Zeile\n", stderr);
        return 3;
    }
    if (was == "fehlerflut") {
        schreiben(stderr, std::atoll(wert));
        return 0;
    }
    if (was == "nullen") {
        schreiben(stdout, std::atoll(wert));
        return 0;
    }
    if (was == "schlafen") {
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(wert)));
        return 0;
    }
    if (was == "absturz") {
        volatile int *nichts = nullptr;
        *nichts = 1; // NOLINT(clang-analyzer-core.NullDereference): the crash is the point
        return 0;
    }
    if (was == "enkel") {
        const long long pid = enkelStarten(argv[0]);
        std::FILE *f = std::fopen(wert, "w");
        if (pid < 0 || !f)
            return 2;
        std::fprintf(f, "%lld\n", pid);
        std::fclose(f);
        std::this_thread::sleep_for(std::chrono::seconds(300));
        return 0;
    }
    std::fprintf(stderr, "kindhelfer: unbekannt: %s\n", was.c_str());
    return 64;
}
