#pragma once

// The window's side of a database job: the job runs on the database's thread (DbWorker) and the
// window's thread waits for it in an event loop of its own, so that the windows go on painting
// and the program's timers go on running. While it waits no input of the user reaches the
// program (a second click, a key, a window's close box do nothing), except to what shows the
// wait: after half a second the wait view (the widgets' wait panel, WaitView) says what is
// waited for and the seconds passed, with "Cancelar"; Escape cancels too. A cancelled wait
// ends at once; the job goes on on its thread, and what it leaves is the job's own to clean up;
// that thread is given up, so that the next job does not wait behind it.
//
//     const std::optional<RowSet> rows =
//         DbWait::runFor<RowSet>(what, [connection, text] { return connection->execute(text); });
//     if (!rows) ...          // cancelled, or refused (a wait was already under way)
//
// A job may only touch what it owns or shares (captured by value, shared pointers): the waiting
// caller may be gone when a cancelled job ends. One wait at a time: code that the event loop runs
// during a wait (a timer, a queued call) and asks for another is refused, never run inside the
// first (afterWait() puts such code off until the wait is over). Without a worker thread (a
// program without an application object), and on the worker's own thread, a job runs at once.

#include "core/DbWorker.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QEvent;
class QObject;

namespace despachos {

// What shows a wait that lasts (the wait panel of the widgets); the core shows nothing.
class WaitView {
public:
    virtual ~WaitView() = default;
    // The wait has lasted ShowAfterMs: show `what` and the seconds passed since `startedMs` ago.
    virtual void show(const QString& what, qint64 startedMs) = 0;
    virtual void hide() = 0;
    // Whether input for `receiver` belongs to the view (its "Cancelar") and may reach it.
    virtual bool takesInput(const QObject* receiver) const = 0;
};

class DbWait {
public:
    enum class Outcome {
        Done,      // the job ended
        Cancelled, // the user gave up waiting; the job goes on on its thread
        Refused,   // another wait was under way: the job was not run
    };
    // A wait shows after this long.
    static constexpr int ShowAfterMs = 500;

    // Runs `job` on the database's thread and waits for it; `what` says what is waited for.
    static Outcome run(const QString& what, std::function<void()> job);
    // The same on a given thread of the database's (the one a connection lives on). A wait the
    // user cancels gives that thread up (DbWorker::giveUp): later jobs go to a new one.
    static Outcome run(const std::shared_ptr<DbWorker::Lane>& lane, const QString& what,
                       std::function<void()> job);
    // The same, for a job with a result: nullopt when it did not end for the caller. A result that
    // came too late is dropped on the database's thread.
    template <class Result>
    static std::optional<Result> runFor(const QString& what, std::function<Result()> job) {
        auto slot = std::make_shared<std::optional<Result>>();
        if (run(what, [slot, job = std::move(job)] { *slot = job(); }) != Outcome::Done)
            return std::nullopt;
        return std::move(*slot);
    }

    // Whether the window's thread is waiting for a job.
    static bool active();
    // Ends the wait under way as cancelled ("Cancelar", Escape); nothing when none is.
    static void cancel();
    // Runs `then` on `context`'s thread once no wait is under way: at once when none is, else
    // queued after the wait ends (forgotten if `context` is gone by then).
    static void afterWait(QObject* context, std::function<void()> then);

    // The view of the program (not owned); nullptr shows nothing.
    static void setView(WaitView* view);
    // Whether an event is the user's input (a key, a click, the wheel, a window's close box).
    static bool isUserInput(const QEvent* event);
};

} // namespace despachos
