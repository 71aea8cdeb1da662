#include "core/ThreadEnd.h"

namespace despachos {

// A POSIX thread past its function runs its thread-local destructors and ends; the process's
// exit() runs beside it and ends it where it stands, with no library detach call waiting on a
// lock it holds. QThread's threads are detached: there is nothing to join.
ThreadEnd ThreadEnd::current() {
    return {};
}

bool ThreadEnd::wait(qint64 /*milliseconds*/) const {
    return true;
}

ThreadEnd::~ThreadEnd() = default;

} // namespace despachos
