#pragma once

// The end of a thread as the system sees it, which comes after QThread::wait() has answered:
// that answers once the thread's function has returned, and the thread then still runs its own
// end (its thread-local destructors and, on Windows, every library's detach call). A process that
// ends meanwhile kills the thread halfway through; on Windows a lock it held then stays taken, and
// the libraries' own clean-up at the process's end waits for it for ever. The program waits for
// this end before it returns from main().
//
//     ThreadEnd end = ThreadEnd::current();   // on the thread itself
//     ...
//     end.wait(milliseconds);                  // on another, once the thread's work is done

#include <QtGlobal>
#include <utility>

namespace despachos {

class ThreadEnd {
public:
    // The end of the calling thread.
    static ThreadEnd current();
    // Waits until the thread has wholly ended, at most `milliseconds` (negative: without a bound);
    // true when it has. Where the system ends a finished thread with nothing left to run that the
    // process's end depends on (POSIX), QThread::wait() is the end and this answers at once.
    bool wait(qint64 milliseconds) const;

    ThreadEnd() = default;
    ThreadEnd(ThreadEnd&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    ThreadEnd& operator=(ThreadEnd&& other) noexcept {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ThreadEnd(const ThreadEnd&) = delete;
    ThreadEnd& operator=(const ThreadEnd&) = delete;
    ~ThreadEnd();

private:
    void* m_handle = nullptr; // the thread's handle, where the system has one to wait on
};

} // namespace despachos
