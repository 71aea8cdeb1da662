#include "core/DbWait.h"

#include "core/DbWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace despachos {

namespace {

// A job on its way: the worker marks it done and wakes whoever waits.
struct Pending {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    QEventLoop* loop = nullptr;
};

// The wait under way on the window's thread.
struct Waiting {
    QEventLoop* loop = nullptr;
    Pending* pending = nullptr;
    bool cancelled = false;
    bool shown = false;

    // The modal window, if any, when the wait began.
    QPointer<QWindow> modalAtStart = QGuiApplication::modalWindow();

    // The job is over, but the wait's event loop is held by a dialog that code run during the wait
    // opened: the user's input goes to that dialog. Over while no such dialog holds it, the loop
    // is just about back, and input would run the windows' handlers inside the wait: held back.
    bool heldByADialog() {
        {
            const std::lock_guard lock(pending->mutex);
            if (!pending->done)
                return false;
        }
        QWindow* modal = QGuiApplication::modalWindow();
        return modal != nullptr && modal != modalAtStart;
    }
};

WaitView* g_view = nullptr;
Waiting* g_waiting = nullptr;

std::vector<std::pair<QPointer<QObject>, std::function<void()>>>& putOff() {
    static std::vector<std::pair<QPointer<QObject>, std::function<void()>>> calls;
    return calls;
}

// Keeps the user's input from the program while a wait is under way: only the wait view takes
// it, and Escape cancels a wait the view shows. Input reaches a window through the widget it is
// for, which is where it is held back; the window system's own windows pass it on to them.
class InputGuard final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!g_waiting || !watched->isWidgetType() || !DbWait::isUserInput(event) ||
            g_waiting->heldByADialog())
            return false;
        if (g_view && g_view->takesInput(watched))
            return false;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            g_waiting->shown)
            DbWait::cancel();
        return true;
    }
};

void runPutOffCalls() {
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> calls;
    calls.swap(putOff());
    for (auto& [context, call] : calls)
        if (context)
            QTimer::singleShot(0, context.data(), std::move(call));
}

DbWait::Outcome waitInEventLoop(const std::shared_ptr<Pending>& pending, const QString& what) {
    QEventLoop loop;
    {
        const std::lock_guard lock(pending->mutex);
        if (pending->done)
            return DbWait::Outcome::Done;
        pending->loop = &loop;
    }
    Waiting waiting;
    waiting.loop = &loop;
    waiting.pending = pending.get();
    g_waiting = &waiting;
    InputGuard guard;
    QCoreApplication::instance()->installEventFilter(&guard);
    QElapsedTimer started;
    started.start();
    QTimer showing;
    showing.setSingleShot(true);
    QObject::connect(&showing, &QTimer::timeout, &loop, [&] {
        waiting.shown = true;
        if (g_view)
            g_view->show(what, started.elapsed());
    });
    showing.start(DbWait::ShowAfterMs);
    loop.exec();
    bool done = false;
    {
        const std::lock_guard lock(pending->mutex);
        pending->loop = nullptr;
        done = pending->done;
    }
    QCoreApplication::instance()->removeEventFilter(&guard);
    g_waiting = nullptr;
    if (waiting.shown && g_view)
        g_view->hide();
    runPutOffCalls();
    return done ? DbWait::Outcome::Done : DbWait::Outcome::Cancelled;
}

} // namespace

DbWait::Outcome DbWait::run(const QString& what, std::function<void()> job) {
    return run(DbWorker::instance().current(), what, std::move(job));
}

DbWait::Outcome DbWait::run(const std::shared_ptr<DbWorker::Lane>& lane, const QString& what,
                            std::function<void()> job) {
    DbWorker& worker = DbWorker::instance();
    if (!lane || worker.onWorkerThread()) {
        job();
        return Outcome::Done;
    }
    const bool windowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    if (windowThread && g_waiting) {
        qWarning("A database job was asked for while another one was waited for; it was not run.");
        return Outcome::Refused;
    }
    auto pending = std::make_shared<Pending>();
    lane->post([pending, job = std::move(job)] {
        job();
        const std::lock_guard lock(pending->mutex);
        pending->done = true;
        pending->ended.notify_all();
        if (pending->loop)
            QMetaObject::invokeMethod(pending->loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (windowThread) {
        const Outcome outcome = waitInEventLoop(pending, what);
        if (outcome == Outcome::Cancelled)
            worker.giveUp(lane);
        return outcome;
    }
    // Another thread of the program has no window to keep painting: it just waits.
    std::unique_lock lock(pending->mutex);
    pending->ended.wait(lock, [&] { return pending->done; });
    return Outcome::Done;
}

bool DbWait::active() {
    return g_waiting != nullptr;
}

void DbWait::cancel() {
    if (!g_waiting || g_waiting->cancelled)
        return;
    g_waiting->cancelled = true;
    g_waiting->loop->quit();
}

void DbWait::afterWait(QObject* context, std::function<void()> then) {
    if (!g_waiting) {
        then();
        return;
    }
    putOff().emplace_back(context, std::move(then));
}

void DbWait::setView(WaitView* view) {
    g_view = view;
}

bool DbWait::isUserInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // The window's close box; the program's own closes are not the user's input.
        return event->spontaneous();
    default:
        return false;
    }
}

} // namespace despachos
