#pragma once

// The database engine's heap, one for every connection of the process: the values a statement
// builds (a row of sixteen 30 MB values is built whole before any of it can be read), its page
// caches and its statements. What it holds now, and the most it may hold: an allocation beyond
// that fails, and its command with it (Error::Kind::OutOfMemory), the connection whole.
//
// The engine counts its heap only when asked to before the process's first connection (counting
// takes a lock on every allocation, which the client and `despachos-db init` do without);
// uncounted, it holds nothing and its limit binds nothing.

#include <cstddef>

namespace suitedb {

// True when the heap is counted: asked in time now or before.
bool countEngineHeap();
std::size_t engineHeapUsed();
// At most `bytes` from now on (0: no limit).
void limitEngineHeap(std::size_t bytes);
// The most it has held since this was last asked; starts again from what it holds now.
std::size_t engineHeapPeak();

} // namespace suitedb
