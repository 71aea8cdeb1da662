#pragma once

// A test and demonstration double of the central SQL Server: it speaks SQL Server's wire
// protocol (TDS 7.1 to 7.4, TLS when given a certificate) on a TCP port and answers every batch
// with the embedded suite database, each session on a connection of its own, so that the ODBC
// road (Qt's ODBC driver, unixODBC, FreeTDS) can be run end to end without a SQL Server. It
// admits only the program's fixed login and its database, and listens on the loopback address
// unless told otherwise. Never a place for production data.
//
// It holds under hostile clients: messages are bounded in size and in time before and after the
// login (a whole message, not each byte), a client that stops reading is let go, a session
// waiting for its client's next request costs no thread (one thread watches every waiting
// session; a request is run on a thread of its own), sessions are counted (one beyond the limit
// hears that the server is full), a silent one is ended (sooner while it holds a transaction,
// which is then rolled back), a transaction is rolled back once it has been open too long however
// busy its client keeps the session, the messages and rows a session holds are bounded in memory,
// TCP keepalive notices a machine that is gone, results stream, a shortage of descriptors only
// pauses accepting, a shortage of threads refuses only the session or statement that wanted one,
// and every statement has a time limit.
//
// Usage: TdsServer server(path); server.listen("127.0.0.1", 0); server.start(); connect to
// "127.0.0.1,<server.port()>"; server.stop() (or the destructor) ends every session.

#include "tds/TdsSession.h"
#include "tds/TdsSocket.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tds {

class TdsServer {
public:
    // Checks that the suite database at the settings' path opens; raises suitedb::Error when it
    // cannot (std::system_error when the server cannot make its poller's wake-up).
    explicit TdsServer(ServerSettings settings);
    explicit TdsServer(const std::string& databasePath);
    ~TdsServer();
    TdsServer(const TdsServer&) = delete;
    TdsServer& operator=(const TdsServer&) = delete;

    // Binds host (an IPv4 address or "localhost") and port (0: a free one). A host outside the
    // loopback network is refused unless allowRemote. Raises std::runtime_error with the reason.
    void listen(const std::string& host, std::uint16_t port, bool allowRemote = false);
    std::uint16_t port() const { return m_port; }

    // Accepts clients on a thread of its own and watches the waiting sessions on another; a
    // session's login and each of its requests run on a thread of their own. Raises
    // std::system_error when either thread cannot be started.
    void start();
    // Sessions at most at once (ServerSettings::sessionLimit unless changed before start()).
    void setSessionLimit(int sessions) { m_sessionLimit = sessions; }
    int sessionCount();
    // Sessions waiting for their client's next request, between turns.
    int waitingSessionCount();
    // Stops listening and breaks off every session; harmless twice.
    void stop();

    // Fault doubles for tests: break the connection off after `rows` rows of a longer result
    // (0: never); take batches and never answer them, nor their cancels.
    void setCutOffRows(int rows) { m_shared.cutOffRows = rows; }
    void setStallBatches(bool stall) { m_shared.stallBatches = stall; }
    // Take batches and never answer them, but acknowledge their cancels: a server still at work.
    void setHoldBatches(bool hold) { m_shared.holdBatches = hold; }
    // The request after `requests` more is run, then its connection is broken off unanswered.
    void loseAnswerAfter(int requests) { m_shared.requestsBeforeLostAnswer = requests; }
    // The password the login must give (the program's own unless changed): a server whose
    // login was changed under the program.
    void setLoginPassword(const std::string& password) {
        std::lock_guard lock(m_shared.mutex);
        m_shared.password = password;
    }

    // What each session received so far, in the order the sessions came (SessionCounts).
    std::vector<SessionCounts> counts() {
        std::lock_guard lock(m_shared.mutex);
        return m_shared.counts;
    }
    // Writes the counts (countsText) to `path` after every login and request.
    void setCountsFile(const std::string& path) {
        std::lock_guard lock(m_shared.mutex);
        m_shared.countsPath = path;
    }

    static bool isLoopback(const std::string& host);

private:
    using Clock = TdsSession::Clock;

    struct Client {
        SocketHandle socket = NoSocket;
        std::unique_ptr<TdsSession> session;
        // The thread of the turn that runs, or of the last one (joined before the next starts).
        std::thread worker;
        bool working = true; // else the session waits for its client, watched by the poller
        bool finished = false;
        bool refusal = false; // a client beyond the limit, told so through its login
        bool evicted = false; // to be ended by the poller, to make room for a new client
        // Ended to make room, its client told: its connection waits a while for the client's next
        // request, so that the client reads why before the connection closes.
        bool lingering = false;
        Clock::time_point waitingSince;
    };

    void acceptLoop();
    // Watches the waiting sessions: starts a turn for the one whose client sent something, ends
    // the one silent too long and rolls back a transaction open too long.
    void pollLoop();
    // The session's login (`opening`) or its next request, on a thread of its own; without one, a
    // new session is refused and a request answered with the error on the calling thread.
    void startTurn(Client& client, bool opening);
    void runTurn(Client& client, bool opening);
    // After a turn: the session waits for its client again, or ends.
    void endTurn(Client& client, bool goesOn);
    void endSession(Client& client);
    void wakePoller();
    void reapFinished();
    // Clients beyond the limit being told so through their login.
    int refusalCount();
    // Marks the waiting session silent longest (evictableAfterSeconds at least, and not in a
    // transaction) to be ended by the poller; false when there is none.
    bool evictIdleSession();
    void endEvicted(Client& client);
    // Evicted sessions' connections waiting for their clients' next request.
    int lingeringCount();
    static constexpr int MaxRefusalTurns = 16;
    static constexpr int MaxLingering = 16;
    static constexpr std::chrono::seconds LingerTime{60};

    ServerShared m_shared;
    std::atomic<int> m_sessionLimit;
    SocketHandle m_listener = NoSocket;
    std::uint16_t m_port = 0;
    // The poller's wake-up: a byte written to [1] ends its wait.
    std::array<SocketHandle, 2> m_wake{NoSocket, NoSocket};
    std::thread m_acceptor;
    std::thread m_poller;
    std::mutex m_clientsMutex;
    std::list<Client> m_clients;
    std::atomic<bool> m_stopping{false};
};

} // namespace tds
