/*
 * Reads this process's usage on Linux: threads as the entries under /proc/self/task, CPU time from
 * getrusage, and resident memory from the VmRSS and VmHWM lines of /proc/self/status.
 */
#include "ProcessUsage.h"

#include <QDir>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace despachos::test {

namespace {

// A field of /proc/self/status in KiB (VmRSS, VmHWM).
long statusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ":"))
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

} // namespace

int processThreads() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

double processCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long residentKiB() {
    return statusKiB("VmRSS");
}

long peakResidentKiB() {
    return statusKiB("VmHWM");
}

} // namespace despachos::test
