#pragma once

// The physical connections to SQL Server kept under the gateway. Every OpenDb still gets a
// connection of its own as far as any caller can tell, but the log-in behind it (TCP, pre-login,
// TLS, LOGIN7 and the session's settings: eight round trips, over a WAN most of a second) is
// made once and reused, as the provider the program was written for keeps its sessions in a pool
// underneath. A kept connection is handed out again only when it is as a new one would be:
//
// - A connection that ran anything but a procedure call or a plain query (a SET, a transaction
//   statement, a temporary table) is closed, not kept: its session is no longer as at log-in.
// - After a command the server refused, a transaction the procedure may have left open is
//   rolled back before the connection is handed out again.
// - A connection idle for the idle period is closed then, by a timer of the thread that keeps it
//   (the session is not left open on the server until the next step). One the driver knows to be
//   dead, or whose last command failed in a way that leaves it in doubt, is closed, not kept; the
//   next OpenDb logs in afresh.
//
// `[ODBC] Pooling=0` in Orbe.ini turns keeping off (every OpenDb logs in, for a server that needs
// a new login per operation); `[ODBC] PoolIdleSeconds` is the idle period (600 unless set: a
// dispatcher's pause of several minutes costs no log-in).
//
// A pool belongs to one thread, the one that opens the gateway's connections: every call comes
// from it, and a log-in made ahead is handed to it. Each of the database's threads (DbWorker) has
// a pool of its own, closed when the thread ends: a thread given up with a command the driver
// still holds keeps its connections to itself.
//
// Usage (OdbcBackend): PhysicalLink* link = pool.take(key) or a new one from PhysicalLink::open;
// pool.giveBack(std::move(link)) when the gateway closes its connection.

#include "core/OdbcLink.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QTimer;

namespace despachos {

// Whether a command text may change the session beyond its own run: anything but a call of a
// procedure, a plain query or a plain change of rows (a SET of an option, a transaction statement,
// a temporary table, USE, CREATE, DECLARE, OPEN).
bool MayChangeSession(const QString& text);

class OdbcPool {
public:
    static constexpr int DefaultIdleSeconds = 600;
    struct Settings {
        bool enabled = true;
        int idleSeconds = DefaultIdleSeconds;
    };
    // [ODBC] Pooling and PoolIdleSeconds of the settings file.
    static Settings settings();

    // The pool of the calling thread when it is one of the database's, else of the one new jobs go
    // to (DbWorker::pool); the process's own without an application object.
    static OdbcPool& instance();

    // A kept connection with this key, ready to be handed out as new; nullptr when none is. A log-in
    // made ahead for this key and still under way is waited for: when it fails, *refused is set
    // with its reason in *error, so that the caller does not wait for a second one.
    std::unique_ptr<PhysicalLink> take(const QString& key, int idleSeconds, QString* error = nullptr,
                                       bool* refused = nullptr);
    // Logs in ahead, on a thread of its own, so that the next take() with this key finds the
    // connection made: the login window starts it while the user types. Never two at once: while
    // one is under way, another is not started (whatever its key), and one is not started either
    // when a kept connection already serves the key.
    void prepare(const PhysicalLink::Settings& settings);
    // Whether a log-in made ahead is still under way.
    bool preparing() const { return m_ahead && !m_ahead->done.load(); }
    // How many log-ins ahead were started since the process began (tests count them).
    int aheadStarted() const { return m_aheadStarted; }
    // Keeps the connection for the next OpenDb, or closes it when it may not be kept.
    void giveBack(std::unique_ptr<PhysicalLink> link, const Settings& settings);
    // Closes the kept connections idle for longer than their period (the idle timer calls it).
    void closeIdle();
    // Closes every kept connection, once a log-in made ahead has ended (a test starts afresh).
    void clear();
    // The program ends: closes every kept connection, and leaves a log-in made ahead that is still
    // under way to end with the process instead of waiting for it (a server that does not answer
    // would hold "Salir" until the log-in's time-out). That log-in, should it end first, closes
    // what it made on its own thread.
    void closeAtEnd();
    ~OdbcPool();
    int keptCount() const { return int(m_kept.size()); }

    OdbcPool();
    OdbcPool(const OdbcPool&) = delete;
    OdbcPool& operator=(const OdbcPool&) = delete;

private:
    // Each of the main, second and report connections may be kept.
    static constexpr std::size_t MostKept = 3;
    std::vector<std::unique_ptr<PhysicalLink>> m_kept;
    int m_idleSeconds = DefaultIdleSeconds;
    // Fires when the kept connection idle the longest reaches its period; made on the thread that
    // keeps the connections, the first time one is kept.
    std::unique_ptr<QTimer> m_idleTimer;
    void armIdleTimer();
    int m_aheadStarted = 0;

    // A log-in made ahead: the thread fills `link` or `error`, then sets `done`, unless the pool
    // let it go first (`abandoned`, under `mutex`): it then closes its link itself. The thread
    // shares it, so that it outlives the pool when it is let go.
    struct Ahead {
        QString key;
        std::unique_ptr<PhysicalLink> link;
        QString error;
        std::atomic<bool> done{false};
        std::mutex mutex;
        bool abandoned = false;
        std::thread thread;
    };
    // The one for the key last asked for, and those left to finish.
    std::shared_ptr<Ahead> m_ahead;
    std::vector<std::shared_ptr<Ahead>> m_dropped;
    void dropFinished();
};

} // namespace despachos
