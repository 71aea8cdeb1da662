#include "core/DbWorker.h"

#include "core/OdbcPool.h"

#include <QCoreApplication>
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

} // namespace

DbWorker& DbWorker::instance() {
    // Never deleted: a job still running when the program ends (a command the user gave up on)
    // is left to its thread.
    static DbWorker* worker = new DbWorker;
    return *worker;
}

DbWorker::DbWorker() {
    if (QCoreApplication::instance() == nullptr)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("despachos-db"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
    // The kept ODBC connections live on the worker and are closed there. The pool is made first,
    // so that its own clean-up at the end comes after the worker's: the application runs them in
    // the reverse order of their making.
    OdbcPool::instance();
    atEnd([] { OdbcPool::instance().clear(); });
    qAddPostRoutine([] { DbWorker::instance().stop(); });
}

void DbWorker::post(std::function<void()> job) {
    if (!m_thread) {
        job();
        return;
    }
    ++m_pending;
    QMetaObject::invokeMethod(
        m_context,
        [this, job = std::move(job)] {
            job();
            --m_pending;
        },
        Qt::QueuedConnection);
}

bool DbWorker::onWorkerThread() const {
    return !m_thread || QThread::currentThread() == m_thread;
}

void DbWorker::atEnd(std::function<void()> job) {
    const QMutexLocker lock(&g_endJobsMutex);
    endJobs().push_back(std::move(job));
}

void DbWorker::stop() {
    if (!m_thread || !m_thread->isRunning())
        return;
    post([] {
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
    constexpr unsigned long GraceMs = 5000;
    m_thread->wait(GraceMs);
}

} // namespace despachos
