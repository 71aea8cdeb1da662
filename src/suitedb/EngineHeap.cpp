#include "suitedb/EngineHeap.h"

#include <sqlite3.h>

namespace suitedb {

bool countEngineHeap() {
    // Started at once, so that the first connection does not turn the counting off.
    static const bool counted =
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1) == SQLITE_OK && sqlite3_initialize() == SQLITE_OK;
    return counted;
}

std::size_t engineHeapUsed() {
    return static_cast<std::size_t>(sqlite3_memory_used());
}

void limitEngineHeap(std::size_t bytes) {
    sqlite3_hard_heap_limit64(static_cast<sqlite3_int64>(bytes));
}

std::size_t engineHeapPeak() {
    sqlite3_int64 now = 0;
    sqlite3_int64 peak = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &peak, 1);
    return static_cast<std::size_t>(peak);
}

} // namespace suitedb
