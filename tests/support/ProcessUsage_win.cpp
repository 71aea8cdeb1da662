/*
 * Reads the same figures on Windows: threads by walking a system-wide thread snapshot and keeping
 * those owned by this process, CPU time from GetProcessTimes, and working-set sizes from
 * GetProcessMemoryInfo.
 */
#include "ProcessUsage.h"

// clang-format off
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
// clang-format on

namespace despachos::test {

namespace {

double seconds(const FILETIME& time) {
    // A FILETIME counts 100 ns ticks in two 32-bit halves; 10,000,000 ticks make a second, so
    // 25,000,000 ticks give 2.5.
    const ULONGLONG ticks = (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return double(ticks) / 1e7; // 100 ns each
}

PROCESS_MEMORY_COUNTERS memoryCounters() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        counters.cb = 0;
    return counters;
}

} // namespace

int processThreads() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int threads = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    // The snapshot holds every thread on the system, so only those whose owner is this process are
    // counted.
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        threads += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snapshot);
    return threads;
}

double processCpuSeconds() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    return seconds(kernel) + seconds(user);
}

long residentKiB() {
    const PROCESS_MEMORY_COUNTERS counters = memoryCounters();
    return counters.cb == 0 ? -1 : long(counters.WorkingSetSize / 1024);
}

long peakResidentKiB() {
    const PROCESS_MEMORY_COUNTERS counters = memoryCounters();
    return counters.cb == 0 ? -1 : long(counters.PeakWorkingSetSize / 1024);
}

} // namespace despachos::test
