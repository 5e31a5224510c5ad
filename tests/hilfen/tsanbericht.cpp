// Under ThreadSanitizer: a report of a race between Qt's pool threads alone, in which neither
// access has a frame of this program, is dropped. Debian builds Qt without ThreadSanitizer: the
// pool hands its own lists and tasks from one of its threads to the next under its QMutex, whose
// futex ThreadSanitizer does not see, and the code that does it is inlined into functions that
// Debian's stripped QtCore leaves without a name, so no entry of tsan.supp can name it. A race of
// ours always has a frame of ours in one of its two accesses, or a thread that is not one of the
// pool's, and is reported as before.
#if defined(__SANITIZE_THREAD__)

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

// ThreadSanitizer's functions for reading a report (its tsan_debugging.cpp); no header declares them.
extern "C" {
int __tsan_get_report_data(void *report, const char **description, int *count, int *stack_count, int *mop_count,
                           int *loc_count, int *mutex_count, int *thread_count, int *unique_tid_count, void **sleep_trace,
                           uintptr_t trace_size);
int __tsan_get_report_mop(void *report, uintptr_t idx, int *tid, void **addr, int *size, int *write, int *atomic,
                          void **trace, uintptr_t trace_size);
int __tsan_get_report_thread(void *report, uintptr_t idx, int *tid, uint64_t *os_id, int *running, const char **name,
                             int *parent_tid, void **trace, uintptr_t trace_size);
}

// The runtime's weak hook for a program to intercept its reports: true drops the report.
namespace __tsan {
struct ReportDesc;
bool OnReport(const ReportDesc *rep, bool suppressed);
} // namespace __tsan

namespace {

constexpr uintptr_t spurlaenge = 64;

bool imProgramm(void *pc)
{
    Dl_info hier{}, dort{};
    return dladdr(reinterpret_cast<void *>(&imProgramm), &hier) != 0 && dladdr(pc, &dort) != 0 && dort.dli_fbase == hier.dli_fbase;
}

bool nurQtsPool(void *bericht)
{
    const char *art = nullptr;
    int anzahl = 0, stapel = 0, zugriffe = 0, orte = 0, sperren = 0, faeden = 0, kennungen = 0;
    void *schlaf[1] = {};
    if (__tsan_get_report_data(bericht, &art, &anzahl, &stapel, &zugriffe, &orte, &sperren, &faeden, &kennungen, schlaf, 1) == 0
        || art == nullptr || std::strcmp(art, "data-race") != 0 || zugriffe != 2)
        return false;
    for (int i = 0; i < zugriffe; ++i) {
        void *spur[spurlaenge] = {};
        int faden = 0, groesse = 0, schreibt = 0, atomar = 0;
        void *adresse = nullptr;
        if (__tsan_get_report_mop(bericht, uintptr_t(i), &faden, &adresse, &groesse, &schreibt, &atomar, spur, spurlaenge) == 0)
            return false;
        for (void *pc : spur)
            if (pc != nullptr && imProgramm(pc))
                return false;
    }
    for (int i = 0; i < faeden; ++i) {
        void *spur[spurlaenge] = {};
        int faden = 0, laeuft = 0, eltern = 0;
        uint64_t system = 0;
        const char *name = nullptr;
        if (__tsan_get_report_thread(bericht, uintptr_t(i), &faden, &system, &laeuft, &name, &eltern, spur, spurlaenge) == 0
            || name == nullptr || std::strcmp(name, "Thread (pooled)") != 0)
            return false;
    }
    return true;
}

} // namespace

bool __tsan::OnReport(const ReportDesc *rep, bool suppressed)
{
    return suppressed || nurQtsPool(const_cast<ReportDesc *>(rep));
}

#endif
