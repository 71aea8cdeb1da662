#pragma once

// A connection handed to the gateway over a physical one, kept or new (OdbcPool). A command is sent
// once. A kept connection the driver knows to be dead is replaced by a new log-in before a command
// goes out. Once a command has gone out, a lost answer is a failure the caller is told of
// (answerLost), never a second sending; the one exception is a read that was the first command on
// a connection taken from the pool, which is read again on a new log-in (a kept connection the
// server closed while it waited, a restart, cannot be told from outside the driver before it is
// used). After a command that changed the session, a dead connection is never replaced in the
// middle of the operation: the operation fails.
//
// cancel() may be called from another thread while a command runs (the wait's "Cancelar", or the
// caller's own time-out): it asks the driver to cancel the statement (SQLCancel). A server that
// answers ends the command at once; one that answers nothing ends it at the driver's own
// time-out. Either way the connection is dropped afterwards, never reused. Each command runs on a
// statement of the connection's own (OdbcStatement), made before it is published for cancel()
// and freed only after: cancel() never meets a statement half made or already freed, and a cancel
// asked before the statement was published keeps the command from going out.

#include "core/DbGateway.h"
#include "core/OdbcLink.h"
#include "core/OdbcPool.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace despachos {

class OdbcRowSource;
class OdbcStatement;

namespace OdbcErrorText {
struct Diagnostics;
}

class OdbcConnection final : public DbConnection {
public:
    // `commandSeconds`: the caller's own bound on each command, shorter than the connection's
    // (0: none); `ownLogin`: the connection was logged in for this caller's time-outs alone;
    // `fromPool`: it was kept from an earlier operation.
    OdbcConnection(std::unique_ptr<PhysicalLink> link, PhysicalLink::Settings settings, bool serverCursor,
                   OdbcPool::Settings pool, int commandSeconds = 0, bool fromPool = false);
    ~OdbcConnection() override;

    RowSet execute(const QString& text, QString* error) override;
    bool answerLost() const override { return m_answerLost; }
    // Thread-safe: cancels the command under way, if any; the connection is not used again.
    void cancel() override;

private:
    RowSet run(const QString& text, QString* error);
    void cancelStatement();
    bool replaceDeadLink(QString* error);
    void failed(const OdbcErrorText::Diagnostics& failure, const QString& text, QString* error);
    void settlePendingRows();

    std::unique_ptr<PhysicalLink> m_link;
    PhysicalLink::Settings m_settings;
    bool m_serverCursor;
    OdbcPool::Settings m_pool;
    int m_commandSeconds;
    bool m_fromPool;
    int m_commandsSent = 0;
    bool m_sessionChanged = false;
    bool m_answerLost = false;
    std::shared_ptr<bool> m_suspect = std::make_shared<bool>(false);
    std::vector<std::weak_ptr<OdbcRowSource>> m_sources;

    // The command under way, for cancel() from another thread: its statement, when it was
    // published, and which command of the connection it is.
    std::mutex m_runningMutex;
    OdbcStatement* m_running = nullptr;
    std::chrono::steady_clock::time_point m_runningSince;
    int m_runNumber = 0;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_timedOut{false};
};

} // namespace despachos
