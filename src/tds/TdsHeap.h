#pragma once

// Memory the test server frees goes back to the system. glibc raises the size from which it maps
// a block of its own after the first large one is freed, and keeps later ones in its heaps, where
// the bytes a memory budget has given back stay taken (64 batches of 15.9 MiB under a budget of
// 512 MiB peaked at 757 MiB; at 463 MiB with the size fixed at 128 KiB). Process-wide: the
// server does it when it starts. Where the C library is another, it does nothing.

namespace tds {

void returnLargeBlocksToTheSystem();

} // namespace tds
