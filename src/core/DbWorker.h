#pragma once

// The thread that owns every connection to the database. A connection is opened, used and
// closed on this thread alone (Qt's SQL module binds a connection to the thread that made it),
// and the jobs asked of it run one at a time, in the order they were asked for. The window's
// thread never runs a command itself: it asks and waits in its own event loop (DbWait), so that
// a slow server or a lost link never freezes a window.
//
//     DbWorker::instance().post([connection] { delete connection; });   // no waiting
//
// Only the gateway's connections (DbWorkerConnection.h) and DbWait post to it. A program
// without an application object (a command-line tool) has no worker: its jobs run at once, on
// the caller's thread.

#include <QString>
#include <atomic>
#include <functional>

class QObject;
class QThread;

namespace despachos {

class DbWorker {
public:
    // The process's worker, started on first use; it ends with the application, after the jobs
    // given to atEnd() have run on it (the kept ODBC connections, OdbcPool, are closed there).
    static DbWorker& instance();

    // Runs `job` on the worker after every job posted before it, without waiting for it.
    void post(std::function<void()> job);
    // Whether jobs go to a thread of their own (false without an application object).
    bool hasThread() const { return m_thread != nullptr; }
    // Whether the calling thread is the worker's (or, without one, any thread).
    bool onWorkerThread() const;
    // Whether a job is running or waiting to run: a test waits until it is not before it ends.
    bool busy() const { return m_pending.load() > 0; }
    // Runs `job` on the worker when the application ends (what it keeps there is closed there).
    void atEnd(std::function<void()> job);

private:
    DbWorker();
    void stop();

    QThread* m_thread = nullptr;
    QObject* m_context = nullptr; // lives on the worker: posted jobs are delivered to it
    std::atomic<int> m_pending{0};
};

} // namespace despachos
