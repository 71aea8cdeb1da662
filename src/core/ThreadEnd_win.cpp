#include "core/ThreadEnd.h"

#include <cxxabi.h>
#include <windows.h>

namespace despachos {

namespace {

// mingw's thread_local: each thread's copies live in storage that libgcc frees at the thread's
// end, from a destructor of its own pthread key, and libstdc++ runs their C++ destructors from
// another key's destructor. winpthread runs the keys' destructors in the order the keys were
// made, and libgcc's key is made first (a thread-local's address is asked for before its
// destructor is registered): a thread that ends would run the destructors of its thread-locals
// (Qt's among them) on freed storage, and a fault there, caught by the loader, leaves
// winpthread's key lock taken, so that the process then never ends. A destructor registered
// before any thread-local is used makes libstdc++'s key the first.
void nothingToDestroy(void* /*object*/) {}

[[maybe_unused]] const int destructorsBeforeStorage = [] {
    static char object;
    return abi::__cxa_thread_atexit(nothingToDestroy, &object, nullptr);
}();

} // namespace

ThreadEnd ThreadEnd::current() {
    ThreadEnd end;
    HANDLE handle = nullptr;
    // GetCurrentThread() is a pseudo-handle that means "the calling thread" to whoever uses it: a
    // real one is made for the waiting thread.
    if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &handle, SYNCHRONIZE,
                        FALSE, 0))
        end.m_handle = handle;
    return end;
}

bool ThreadEnd::wait(qint64 milliseconds) const {
    if (m_handle == nullptr)
        return true;
    const DWORD bound = milliseconds < 0 ? INFINITE : DWORD(qMin<qint64>(milliseconds, INFINITE - 1));
    return WaitForSingleObject(m_handle, bound) == WAIT_OBJECT_0;
}

ThreadEnd::~ThreadEnd() {
    if (m_handle != nullptr)
        CloseHandle(m_handle);
}

} // namespace despachos
