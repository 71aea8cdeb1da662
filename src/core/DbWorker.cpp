#include "core/DbWorker.h"

#include "core/OdbcPool.h"
#include "core/ThreadEnd.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <vector>

namespace despachos {

namespace {

QMutex g_endJobsMutex;
std::vector<std::function<void()>>& endJobs() {
    static std::vector<std::function<void()>> jobs;
    return jobs;
}

// Jobs posted and not yet over, on every thread of the worker.
std::atomic<int> g_pending{0};
// The worker's thread the calling thread is, if any.
thread_local DbWorker::Lane* t_lane = nullptr;

} // namespace

DbWorker::Lane::Lane() : m_pool(std::make_unique<OdbcPool>()) {
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("despachos-db"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
}

DbWorker::Lane::~Lane() {
    // Nobody holds it and none of its jobs waits: the connections it kept are closed on it, and
    // it ends.
    QMetaObject::invokeMethod(
        m_context,
        [pool = m_pool.release()] {
            t_lane = nullptr;
            delete pool;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
}

void DbWorker::Lane::post(std::function<void()> job) {
    ++g_pending;
    // The job holds its thread: the thread lives until its last job is over.
    QMetaObject::invokeMethod(
        m_context,
        [self = shared_from_this(), job = std::move(job)] {
            t_lane = self.get();
            job();
            --g_pending;
        },
        Qt::QueuedConnection);
}

DbWorker& DbWorker::instance() {
    // Never deleted: a job still running when the program ends (a command the user gave up on)
    // is left to its thread.
    static DbWorker* worker = new DbWorker;
    return *worker;
}

DbWorker::DbWorker() {
    if (QCoreApplication::instance() == nullptr)
        return;
    m_hasThread = true;
    m_current = std::make_shared<Lane>();
    // The kept ODBC connections of the thread in use at the end are closed there.
    atEnd([] {
        if (OdbcPool* kept = DbWorker::instance().pool())
            kept->closeAtEnd();
    });
    qAddPostRoutine([] { DbWorker::instance().stop(); });
}

DbWorker::LaneHandle DbWorker::current() const {
    const std::lock_guard lock(m_mutex);
    return m_current;
}

void DbWorker::post(std::function<void()> job) {
    const LaneHandle lane = current();
    if (!lane) {
        job();
        return;
    }
    lane->post(std::move(job));
}

void DbWorker::giveUp(const LaneHandle& lane) {
    if (!lane || lane->m_givenUp.exchange(true))
        return;
    const std::lock_guard lock(m_mutex);
    if (m_current == lane)
        m_current = std::make_shared<Lane>();
}

bool DbWorker::onWorkerThread() const {
    return !m_hasThread || t_lane != nullptr;
}

bool DbWorker::busy() const {
    return g_pending.load() > 0;
}

OdbcPool* DbWorker::pool() const {
    if (t_lane)
        return t_lane->m_pool.get();
    const std::lock_guard lock(m_mutex);
    return m_current ? m_current->m_pool.get() : nullptr;
}

void DbWorker::atEnd(std::function<void()> job) {
    const QMutexLocker lock(&g_endJobsMutex);
    endJobs().push_back(std::move(job));
}

void DbWorker::stop() {
    const LaneHandle lane = current();
    if (!lane || !lane->m_thread->isRunning())
        return;
    // The thread's own end comes after what QThread::wait() waits for (ThreadEnd.h).
    auto end = std::make_shared<ThreadEnd>();
    lane->post([end] {
        *end = ThreadEnd::current();
        std::vector<std::function<void()>> jobs;
        {
            const QMutexLocker lock(&g_endJobsMutex);
            jobs.swap(endJobs());
        }
        for (const auto& job : jobs)
            job();
        QThread::currentThread()->quit();
    });
    // A command still under way on a server that does not answer is not waited for past a few
    // seconds: the program ends and the system closes the connection.
    constexpr qint64 GraceMs = 5000;
    const QDeadlineTimer grace(GraceMs);
    if (lane->m_thread->wait(grace))
        end->wait(grace.remainingTime());
}

} // namespace despachos
