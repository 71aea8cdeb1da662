/*
 * Pins glibc's mapping threshold so large freed blocks leave the process.
 */
#include "tds/TdsHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tds {

void returnLargeBlocksToTheSystem() {
#if defined(__GLIBC__)
    // Setting it explicitly stops glibc from raising it after frees.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

} // namespace tds
