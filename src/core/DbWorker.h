#pragma once

// The thread that owns every connection to the database. A connection is opened, used and
// closed on the thread it was opened on (Qt's SQL module binds a connection to the thread that
// made it), and the jobs asked of a thread run one at a time, in the order they were asked for.
// The window's thread never runs a command itself: it asks and waits in its own event loop
// (DbWait), so that a slow server or a lost link never freezes a window.
//
//     DbWorker::instance().post([connection] { delete connection; });   // no waiting
//
// When the user gives up waiting for a job (DbWait's "Cancelar"), that job may stay inside the
// driver until the driver's own time-out. Its thread is given up (giveUp): the jobs asked from
// then on go to a new thread, so that the next command does not wait behind the one given up
// on. The old thread still runs what was asked of it before, and what the connections opened
// on it ask (they live there), then closes the connections it kept (OdbcPool) and ends.
//
// Only the gateway's connections (DbWorkerConnection.h) and DbWait post to it. A program
// without an application object (a command-line tool) has no worker: its jobs run at once, on
// the caller's thread.

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QObject;
class QThread;

namespace despachos {

class OdbcPool;

class DbWorker {
public:
    // One thread of the worker and what lives on it (the connections it kept, OdbcPool). It lives
    // while someone holds it or a job of its own waits to run, then ends on its own.
    class Lane : public std::enable_shared_from_this<Lane> {
    public:
        Lane();
        ~Lane();
        Lane(const Lane&) = delete;
        Lane& operator=(const Lane&) = delete;
        // Runs `job` on this thread after every job posted to it before.
        void post(std::function<void()> job);
        // Whether the user gave up waiting for a job of this thread: new jobs go to another one.
        bool givenUp() const { return m_givenUp.load(); }

    private:
        friend class DbWorker;
        QThread* m_thread = nullptr;
        QObject* m_context = nullptr; // lives on the thread: posted jobs are delivered to it
        std::unique_ptr<OdbcPool> m_pool;
        std::atomic<bool> m_givenUp{false};
    };
    using LaneHandle = std::shared_ptr<Lane>;

    // The process's worker, started on first use; it ends with the application, after the jobs
    // given to atEnd() have run on it (the kept ODBC connections, OdbcPool, are closed there).
    static DbWorker& instance();

    // The thread new jobs go to; nullptr without an application object.
    LaneHandle current() const;
    // Runs `job` on the current thread after every job posted there before, without waiting.
    void post(std::function<void()> job);
    // `lane` runs a job the user gave up waiting for: the jobs asked from now on go to a new
    // thread. Nothing when `lane` was already given up.
    void giveUp(const LaneHandle& lane);
    // Whether jobs go to a thread of their own (false without an application object).
    bool hasThread() const { return m_hasThread; }
    // Whether the calling thread is one of the worker's (or, without one, any thread).
    bool onWorkerThread() const;
    // Whether a job is running or waiting to run, on any of its threads: a test waits until it is
    // not before it ends.
    bool busy() const;
    // Runs `job` on the worker when the application ends (what it keeps there is closed there).
    void atEnd(std::function<void()> job);
    // The kept connections of the calling thread when it is one of the worker's, else of the
    // current one; nullptr without an application object.
    OdbcPool* pool() const;

private:
    DbWorker();
    void stop();

    bool m_hasThread = false;
    mutable std::mutex m_mutex;
    LaneHandle m_current;
};

} // namespace despachos
