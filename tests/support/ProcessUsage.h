#pragma once

// What this process (the servers it runs and the test alike) takes from the system, as the
// system counts it: for tests that bound threads, CPU time and memory.

namespace despachos::test {

int processThreads();
// User and system time together.
double processCpuSeconds();
// Memory resident now and at its peak, KiB; -1 when the system does not say.
long residentKiB();
long peakResidentKiB();

} // namespace despachos::test
