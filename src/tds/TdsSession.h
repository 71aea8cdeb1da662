#pragma once

// One client's conversation with the test server: pre-login, login with the program's fixed
// SQL login, then SQL batches answered by the embedded database the way SQL Server answers
// them (column metadata, rows, done tokens with row counts, a procedure's inner done tokens
// and return status, refusals as error tokens of severity 16).
//
// Usage: the server makes one per accepted socket and calls run() on the session's thread;
// run() returns when the client leaves or the socket is shut down.

#include "suitedb/SuiteDb.h"
#include "tds/TdsCodec.h"

#include <atomic>
#include <mutex>
#include <string>

namespace tds {

// The one login the server admits, and the only database it serves.
constexpr std::string_view LoginName = "nuv";
constexpr std::string_view LoginPassword = "+-482915";
constexpr std::string_view DatabaseName = "BrevaliaOne";

// What the sessions of one server share.
struct ServerShared {
    std::mutex mutex; // one command at a time, as the embedded engine runs them
    std::unique_ptr<suitedb::Database> database;
    std::string serverName = "DESPACHOS-TDS";
    std::string password{LoginPassword}; // guarded by mutex
    // For fault tests: break the connection off after this many rows of a longer result (0: never)
    std::atomic<int> cutOffRows{0};
    // For fault tests: accept batches and never answer them.
    std::atomic<bool> stallBatches{false};
};

class TdsSession {
public:
    TdsSession(int socket, ServerShared& shared) : m_socket(socket), m_shared(shared) {}
    void run();

    // The answer to one batch, as SQL Server would send it; `complete` is false when the
    // message was broken off (cutOffRows).
    static Bytes answerBatch(ServerShared& shared, const std::string& text, bool* complete);

private:
    bool login(const Message& message);
    bool send(const Bytes& payload, bool complete = true);

    int m_socket;
    ServerShared& m_shared;
    std::size_t m_packetSize = 4096;
};

} // namespace tds
