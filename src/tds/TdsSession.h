#pragma once

// One client's conversation with the test server: pre-login (with TLS when the server has a
// certificate), login with the program's fixed SQL login, then SQL batches answered by a
// connection of its own to the embedded database the way SQL Server answers them (column
// metadata, rows as they are read, done tokens with row counts, a procedure's inner done tokens
// and return status, SQL Server's error numbers for its own failures and 50000 for a procedure's
// refusals). Session statements (SET LANGUAGE, SET NOCOUNT, SET DATEFORMAT ...) at the start of
// a batch are run before its command, an unknown one is refused. An attention from the client
// cancels the statement that runs.
//
// Usage: the server makes one per accepted socket and calls run() on the session's thread;
// run() returns when the client leaves, stays silent too long, breaks the protocol or the socket
// is shut down.

#include "suitedb/SuiteDb.h"
#include "tds/TdsCodec.h"
#include "tds/TdsMemory.h"
#include "tds/TdsSocket.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tds {

class Conversation;
class SocketChannel;
class TlsChannel;
class TlsContext;

// The one login the server admits, and the only database it serves.
constexpr std::string_view LoginName = "nuv";
constexpr std::string_view LoginPassword = "+-482915";
constexpr std::string_view DatabaseName = "BrevaliaOne";

// Starts a thread that runs `body`; raises std::system_error (or std::bad_alloc) when the system
// cannot give one. A seam: tests put one in that fails.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;
std::thread startThread(std::function<void()> body);

// SQL Server's error when it cannot start a task, for a session or statement that gets no thread.
constexpr std::uint32_t NoThreadNumber = 17300;
std::string noThreadText(std::string_view what, const std::exception& failure);

// SQL Server's error when it has no room for another connection, for a client beyond the
// server's sessions.
constexpr std::uint32_t ServerFullNumber = 17809;
// SQL Server's error for a session that was ended (killed) under its client, for an idle session
// that made room for a new client.
constexpr std::uint32_t SessionEndedNumber = 596;

// How a server runs its sessions; fixed before it starts.
struct ServerSettings {
    std::string databasePath;
    std::string serverName = "DESPACHOS-TDS";
    // The logins' default language: us_english or Spanish.
    std::string language = "us_english";
    // With a certificate the server offers encryption; requireEncryption refuses a client that
    // will not encrypt everything.
    std::shared_ptr<TlsContext> tls;
    bool requireEncryption = false;
    // Seconds a statement may run before it is stopped with an error.
    int statementSeconds = 30;
    // How long a write waits for another session's write lock before error 1222 (SET
    // LOCK_TIMEOUT changes it for a session).
    int lockWaitMilliseconds = 5000;
    // Seconds from the connection to the answer to its login: pre-login, TLS handshake and login
    // together, however slowly their bytes come.
    int loginSeconds = 30;
    // Sessions at most at once; a client beyond them hears that the server is full. A waiting
    // session costs no thread, only its connection, its database connection (four descriptors in
    // all) and their memory.
    int sessionLimit = 256;
    // When the sessions are all taken, the one silent longest (at least these seconds, and not in a
    // transaction) is ended to make room for a new client, and its client told why: idle clients
    // never keep out one that works. Without such a session, the new client hears that the server
    // is full.
    int evictableAfterSeconds = 10;
    // Seconds a transaction may stay open, however busy its client keeps the session: then it is
    // rolled back and the client hears why with its next request.
    int transactionSeconds = 120;
    // Bytes the messages being read and the rows being answered may hold: in one session, and in
    // all of them together (SQL Server's error 701 beyond them; 0: no limit).
    std::size_t sessionMemory = std::size_t{256} << 20;
    std::size_t serverMemory = std::size_t{512} << 20;
    // Seconds a logged-in client may stay silent between messages; while a transaction of its is
    // open (its locks hold back every other writer, its reads the log's checkpoint) it is let go
    // sooner, and the transaction rolled back.
    int idleSeconds = 3600;
    int transactionIdleSeconds = 60;
    // Seconds a message may take to arrive once its first byte has come, and a client to take
    // each packet of an answer (one that stops reading is let go, and with it its locks).
    int messageSeconds = 30;
    int writeSeconds = 30;
    // The least pace at which a client must take an answer, on average from its first packet
    // after writeSeconds: one that reads a few bytes at a time is let go, and with it the memory
    // and locks its session holds (0: any pace).
    std::size_t answerBytesPerSecond = std::size_t{16} * 1024;
    // Seconds of silence before TCP asks whether the client's machine is still there (0: never):
    // a machine that is gone is noticed within about twice this.
    int keepaliveSeconds = 60;
    // The largest message before the login, and after it.
    std::size_t loginMessageLimit = std::size_t{64} * 1024;
    std::size_t messageLimit = std::size_t{16} * 1024 * 1024;
    // Where the server's threads come from (one that fails stands for a system out of threads).
    ThreadStarter threadStarter = startThread;
};

// What one session received: its logins (0 or 1) and its requests (batches, remote procedure
// calls and transaction requests; an attention is not a request). Exact figures that tests and
// benchmarks read to see how many round trips the client spent.
struct SessionCounts {
    int logins = 0;
    int requests = 0;
};

// What the sessions of one server share.
struct ServerShared {
    ServerSettings settings;
    std::mutex mutex;
    std::string password{LoginPassword}; // guarded by mutex
    // For fault tests: break the connection off after this many rows of a longer result (0: never)
    std::atomic<int> cutOffRows{0};
    // For fault tests: accept batches and never answer them.
    std::atomic<bool> stallBatches{false};
    // For fault tests: accept batches and never answer them, but acknowledge their cancels.
    std::atomic<bool> holdBatches{false};
    // For fault tests: the request after this many more is run (and committed) but its answer is
    // lost with the connection, as when a link drops while the reply travels (-1: never).
    std::atomic<int> requestsBeforeLostAnswer{-1};
    // One entry per session since the server started, in the order they came (guarded by mutex).
    std::vector<SessionCounts> counts;
    // When not empty, the counts are written there after every login and request (guarded by
    // mutex).
    std::string countsPath;
    // The whole server's memory budget (settings.serverMemory), made when the server starts; null:
    // none.
    std::unique_ptr<MemoryBudget> memory;

    // Adds a session; its index in `counts`.
    std::size_t addSession();
    void countLogin(std::size_t session);
    void countRequest(std::size_t session);
};

// The counts as text: a line of totals, then a line per session.
std::string countsText(const std::vector<SessionCounts>& counts);

// What a session has agreed on and set.
struct SessionState {
    std::uint32_t version = Tds74;
    std::size_t packetSize = 4096;
    std::string language = "us_english";
    bool noCount = false;
    bool implicitTransactions = false;
};

// One client of the server, from its connection to its end. Its login is one turn on a thread of
// its own; after it, each request is a turn of its own, run on a thread while the client is
// served, and between them the session waits without any (the server watches its socket).
class TdsSession {
public:
    using Clock = std::chrono::steady_clock;

    TdsSession(SocketHandle socket, ServerShared& shared);
    ~TdsSession();
    TdsSession(const TdsSession&) = delete;
    TdsSession& operator=(const TdsSession&) = delete;

    // Pre-login, TLS and login, within the login's time limit; true when the client is logged in.
    bool open();
    // The server is full: open() refuses the login with `text`, which the client then shows
    // (clients read no answer before their pre-login's).
    void refuseAsFull(std::string text) { m_fullText = std::move(text); }
    // Reads the client's next request and answers it; false when the session is over.
    bool serveRequest();
    // Answers the next request with SQL Server's 17300 (no thread to run it), read within a
    // second; false when the session is over.
    bool refuseRequest(const std::exception& noThread);
    // When the session, waiting since `since`, has been silent too long: sooner while it holds a
    // transaction (whose locks hold back every other writer).
    Clock::time_point silentUntil(Clock::time_point since) const;
    // When its open transaction reaches the server's limit; Clock::time_point::max() without one.
    Clock::time_point transactionUntil() const;
    // The session is ended to make room for another client: its client hears why, as the answer to
    // its next request (within a second, or not at all).
    void tellEvicted(int silentSeconds);
    bool inTransaction() const;
    // Rolls back the transaction held past its limit; the client hears it with its next request.
    // False when it could not be rolled back: the session must end.
    bool endOverlongTransaction();
    SocketHandle socket() const { return m_socket; }

    // For tests: the answer to one batch on `database`, its tokens without the packet headers;
    // `complete` is false when the message was broken off (cutOffRows).
    static Bytes answerBatch(ServerShared& shared, suitedb::Database& database, const std::string& text,
                             bool* complete, SessionState state = {});

private:
    // Checks the login and lays out the answer to it in m_loginAnswer; true when admitted.
    bool login(const Message& message);
    std::optional<Message> preLogin(const Message& message, std::uint8_t& encryption);
    // Answers one request; false when the conversation cannot go on.
    bool answer(const Message& message);
    // Runs a request whose answer a fault test loses.
    void loseAnswer(const Message& message);
    // Notes when a transaction began, and ends one that outlived its limit during the request.
    void watchTransaction();
    // Room for a message of `bytes`, with what reading it into a command text takes.
    bool roomForMessage(std::size_t bytes);

    SocketHandle m_socket;
    ServerShared& m_shared;
    std::size_t m_session = 0;
    SessionState m_state;
    std::unique_ptr<SessionMemory> m_memory;
    MemoryHold m_messageHold;
    std::unique_ptr<suitedb::Database> m_database;
    Bytes m_loginAnswer;
    std::unique_ptr<SocketChannel> m_plain;
    std::unique_ptr<TlsChannel> m_tls;
    Channel* m_channel = nullptr;
    std::unique_ptr<Conversation> m_conversation;
    Clock::time_point m_transactionBegan = Clock::time_point::max();
    // The seconds the transaction rolled back for its age had been open; 0 when none was.
    int m_overlongTransaction = 0;
    std::string m_fullText;
};

} // namespace tds
