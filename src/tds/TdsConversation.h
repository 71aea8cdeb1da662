#pragma once

// One conversation of the test server with a logged-in client: the client's channel, the
// session's own database connection and state. A batch's session statements (SET, BEGIN/COMMIT/
// ROLLBACK TRANSACTION, a pool's conditional rollback) are answered here; its command goes to the
// database and its result streams back the way SQL Server answers (a procedure's inner count and
// return status, SQL Server's error numbers). Remote procedure calls are run as the command text
// they stand for; transaction manager requests and attentions are answered too.
//
// Usage: Conversation conversation(channel, socket, shared, database, state); then per message
// conversation.batch(text) / rpc(payload) / transactionRequest(payload) / acknowledgeAttention();
// each returns false when the conversation cannot go on.

#include "tds/TdsCodec.h"
#include "tds/TdsSession.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tds {

class ReplyStream;
struct ServerError;

class Conversation {
public:
    // The rows of an answer are held within `memory` when one is given.
    Conversation(Channel& channel, SocketHandle socket, ServerShared& shared, suitedb::Database& database,
                 SessionState& state, SessionMemory* memory = nullptr)
        : m_channel(channel), m_socket(socket), m_shared(shared), m_database(database), m_state(state),
          m_memory(memory) {}

    // Answers one batch; false when the conversation cannot go on.
    bool batch(const std::string& text);
    // A remote procedure call, run as the command text it stands for.
    bool rpc(const Bytes& payload);
    // A transaction manager request.
    bool transactionRequest(const Bytes& payload);
    // A message of a type the server does not take, or a call it will not make.
    bool refuse(std::string_view text);
    // A request refused with one of SQL Server's errors, unrun.
    bool refuse(const ServerError& failure);
    // The request that came after the server rolled back the client's transaction, open longer
    // than `seconds`: unrun, the rollback and its reason told.
    bool transactionRolledBack(int seconds);
    // An attention that came when nothing ran.
    bool acknowledgeAttention();

    // False once an answer was broken off (ServerShared::cutOffRows).
    bool complete() const { return m_complete; }

private:
    void error(TdsWriter& out, const ServerError& failure, const std::string& procedure);
    // The current transaction's descriptor, as the environment changes carry it.
    Bytes descriptor() const;
    bool beginTransaction(TdsWriter& out);
    bool commitTransaction(TdsWriter& out);
    bool rollbackTransaction(TdsWriter& out);
    bool setOption(TdsWriter& out, const std::vector<std::string>& words);
    // A command for the database, its result streamed into `stream`.
    bool command(ReplyStream& stream, std::string_view text);
    // The client cancelled: its attention is read and acknowledged, whatever went before.
    bool attention(ReplyStream& stream);

    Channel& m_channel;
    SocketHandle m_socket;
    ServerShared& m_shared;
    suitedb::Database& m_database;
    SessionState& m_state;
    SessionMemory* m_memory;
    bool m_complete = true;
    std::uint64_t m_transaction = 0;
};

} // namespace tds
