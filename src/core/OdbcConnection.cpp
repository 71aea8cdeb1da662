#include "core/OdbcConnection.h"

#include "core/OdbcErrorText.h"
#include "core/OdbcResults.h"
#include "core/OdbcStatement.h"

#include <chrono>
#include <condition_variable>
#include <thread>

namespace despachos {

namespace {

QString cancelledMessage() {
    return QStringLiteral("La operación se canceló.");
}

// How long after a command's start the driver has surely written it (a few hundred bytes into the
// socket's buffer take microseconds).
constexpr std::chrono::milliseconds CancelAfterStart{50};

// The caller's own time-out for one command, shorter than the connection's: when it passes before
// the watch is dropped, `expired` runs on the watch's thread (it cancels the command).
class CommandWatch {
public:
    template <typename Expired> CommandWatch(int seconds, Expired expired) {
        if (seconds <= 0)
            return;
        m_thread = std::thread([this, seconds, expired] {
            std::unique_lock lock(m_mutex);
            if (!m_ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; }))
                expired();
        });
    }
    ~CommandWatch() {
        if (!m_thread.joinable())
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_one();
        m_thread.join();
    }
    CommandWatch(const CommandWatch&) = delete;
    CommandWatch& operator=(const CommandWatch&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace

OdbcConnection::OdbcConnection(std::unique_ptr<PhysicalLink> link, PhysicalLink::Settings settings,
                               bool serverCursor, OdbcPool::Settings pool, int commandSeconds, bool fromPool)
    : m_link(std::move(link)), m_settings(std::move(settings)), m_serverCursor(serverCursor), m_pool(pool),
      m_commandSeconds(commandSeconds), m_fromPool(fromPool) {}

OdbcConnection::~OdbcConnection() {
    for (const auto& weak : m_sources)
        if (auto source = weak.lock())
            source->detach();
    if (m_link && (*m_suspect || m_cancelled.load()))
        m_link->broken = true;
    OdbcPool::instance().giveBack(std::move(m_link), m_pool);
}

void OdbcConnection::cancel() {
    m_cancelled = true;
    cancelStatement();
}

void OdbcConnection::cancelStatement() {
    std::unique_lock lock(m_runningMutex);
    if (m_running == nullptr)
        return;
    // FreeTDS takes a cancel from another thread safely only once its call waits for the answer:
    // one that comes while the call is still starting or writing the command may corrupt the
    // request it writes. A cancel asked that early waits until the command has gone out.
    const auto due = m_runningSince + CancelAfterStart;
    if (std::chrono::steady_clock::now() < due) {
        const int run = m_runNumber;
        lock.unlock();
        std::this_thread::sleep_until(due);
        lock.lock();
        if (m_running == nullptr || m_runNumber != run)
            return;
    }
    m_running->cancel();
}

bool OdbcConnection::replaceDeadLink(QString* error) {
    if (m_link && !*m_suspect && m_link->looksAlive())
        return true;
    // After a command that changed the session, a new log-in would run what follows in another
    // session than the one the operation began: the operation fails instead.
    if (m_sessionChanged) {
        if (error)
            *error = OdbcErrorText::answerLostMessage(m_settings.server, false, QString());
        m_answerLost = true;
        return false;
    }
    const bool notKept = m_link && m_link->notKept;
    m_link.reset();
    *m_suspect = false;
    QString reason;
    m_link = PhysicalLink::open(m_settings, &reason);
    if (!m_link) {
        if (error)
            *error = OdbcErrorText::connectFailed(m_settings.server, reason);
        return false;
    }
    m_link->notKept = notKept;
    m_fromPool = false;
    return true;
}

RowSet OdbcConnection::execute(const QString& text, QString* error) {
    m_answerLost = false;
    if (m_cancelled.load()) {
        if (error)
            *error = cancelledMessage();
        return {};
    }
    settlePendingRows();
    if (!replaceDeadLink(error))
        return {};
    if (MayChangeSession(text)) {
        m_link->sessionChanged = true;
        m_sessionChanged = true;
    }
    const bool firstOnKept = m_fromPool && m_commandsSent == 0;
    ++m_commandsSent;
    RowSet rows = run(text, error);
    // A kept connection the server closed while it waited (a restart) is found only by using it: a
    // read that was the first command on it is read again, once, on a new log-in.
    if (!rows.ok() && m_answerLost && firstOnKept && !m_cancelled.load() && !m_timedOut.load() &&
        OdbcErrorText::readsOnly(text)) {
        m_fromPool = false;
        if (!replaceDeadLink(error))
            return {};
        m_answerLost = false;
        rows = run(text, error);
    }
    return rows;
}

RowSet OdbcConnection::run(const QString& text, QString* error) {
    m_timedOut = false;
    auto statement = std::make_unique<OdbcStatement>(m_link->connectionHandle());
    if (!statement->isValid()) {
        failed(statement->diagnostics(), text, error);
        return {};
    }
    bool done = false;
    {
        {
            const std::lock_guard lock(m_runningMutex);
            // Cancelled before the statement could be cancelled: the command does not go out.
            if (m_cancelled.load()) {
                if (error)
                    *error = cancelledMessage();
                return {};
            }
            m_running = statement.get();
            m_runningSince = std::chrono::steady_clock::now();
            ++m_runNumber;
        }
        const CommandWatch watch(m_commandSeconds, [this] {
            m_timedOut = true;
            cancelStatement();
        });
        done = statement->execute(text);
        const std::lock_guard lock(m_runningMutex);
        m_running = nullptr;
    }
    if (!done) {
        failed(statement->diagnostics(), text, error);
        return {};
    }
    OdbcResults::Read read =
        OdbcResults::read(std::move(statement), m_serverCursor, m_suspect, m_settings.server);
    if (read.failure) {
        failed(*read.failure, text, error);
        return {};
    }
    if (read.source)
        m_sources.push_back(read.source);
    return std::move(read.rows);
}

void OdbcConnection::failed(const OdbcErrorText::Diagnostics& failure, const QString& text, QString* error) {
    // A refusal may leave a transaction of the procedure open: rolled back before reuse.
    m_link->mayHoldTransaction = true;
    const bool timedOut = m_timedOut.load();
    const bool cancelled = m_cancelled.load() || timedOut;
    m_answerLost = cancelled || OdbcErrorText::answerLost(failure) || !m_link->looksAlive();
    if (m_answerLost)
        m_link->broken = true;
    if (!error)
        return;
    const bool readOnly = OdbcErrorText::readsOnly(text);
    const QString detail = OdbcErrorText::driverText(failure);
    if (timedOut)
        *error = OdbcErrorText::timedOut(m_settings.server, readOnly, m_commandSeconds);
    else if (m_answerLost)
        *error = OdbcErrorText::answerLostMessage(m_settings.server, readOnly, detail);
    else
        *error = detail;
}

// One statement at a time may hold results on a connection: rows not yet read are brought into
// memory before the next command runs.
void OdbcConnection::settlePendingRows() {
    std::vector<std::weak_ptr<OdbcRowSource>> alive;
    for (const auto& weak : m_sources) {
        if (auto source = weak.lock()) {
            if (source->pending())
                source->bufferRest();
            alive.push_back(weak);
        }
    }
    m_sources = std::move(alive);
}

} // namespace despachos
