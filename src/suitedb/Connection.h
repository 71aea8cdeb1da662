#pragma once

#include "suitedb/DateText.h"
#include "suitedb/SuiteDb.h"

#include <chrono>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace suitedb {

// Raised when a statement would write inside a reading transaction (Connection::beginReading):
// the command rolls back and starts over holding the write lock. Not an Error: nothing sees it
// but the one who began the transaction.
struct WriteNeeded {};

// One SQLite connection of the suite database: bound statements, typed rows, transactions,
// the command time-out and a cache of prepared statements keyed by their SQL text.
class Connection {
public:
    // Opens path with the given sqlite3_open_v2 flags; raises Error naming path on failure.
    Connection(const std::string& path, int openFlags);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement (prepared once and kept) with ?-parameters bound in order; returns
    // every row, typed as the suite types them.
    Result query(std::string_view sql, const std::vector<Value>& binds = {});
    // The same, the rows handed to sink as they are read.
    void query(std::string_view sql, const std::vector<Value>& binds, RowSink& sink);
    // Runs one statement and returns the number of rows it changed.
    std::int64_t run(std::string_view sql, const std::vector<Value>& binds = {});
    // First column of the first row, monostate when there is none.
    Value scalar(std::string_view sql, const std::vector<Value>& binds = {});
    // Runs a script of several statements without parameters (schema building).
    void script(std::string_view sql);
    // Runs exactly one statement that is prepared for this call only (texts with values spliced
    // in would fill the cache); raises Error when sql holds more than one statement.
    Result runOnce(std::string_view sql);
    // The same, the rows handed to sink as they are read.
    void runOnce(std::string_view sql, RowSink& sink);

    std::int64_t lastInsertId() const;

    void begin(bool immediate);
    // A deferred transaction that only reads: it never waits for a writer (the write-ahead log
    // lets readers pass), and the first statement that would write raises WriteNeeded instead.
    void beginReading();
    // Raises WriteNeeded inside a reading transaction: a caller about to do costly work before
    // its first write asks for the lock first, so the work is not done twice.
    void requireWriting() const;
    void commit();
    // Never raises: it runs while an Error is already on its way.
    void rollback() noexcept;

    // An explicit transaction around the commands that follow (BEGIN TRANSACTION of a session):
    // inside it begin/commit/rollback of a command are a savepoint, so that a failing command is
    // undone alone. Nested calls count; the outermost commit commits.
    void beginExplicit();
    void commitExplicit();
    void rollbackExplicit() noexcept;
    int explicitDepth() const { return m_explicitDepth; }
    // Milliseconds a write waits for another connection's write lock.
    void setLockWait(int milliseconds);

    // Seconds a command may run (0 = no limit); the limit starts anew with every startCommand.
    // Waiting for another process's write lock is bounded apart from it, by kLockWaitSeconds or
    // the command's limit when that is shorter.
    void setTimeout(int seconds);
    static constexpr int kLockWaitSeconds = 5;
    void startCommand();

    // The session's language, for the month names of date texts.
    void setLanguage(Language language) { m_language = language; }
    Language language() const { return m_language; }

    sqlite3* handle() const { return m_db; }
    const std::string& path() const { return m_path; }

    // Raises the Error that a failed SQLite call with result code rc stands for.
    [[noreturn]] void fail(int rc) const;

private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    sqlite3_stmt* cached(std::string_view sql, bool& temporary);
    void bind(sqlite3_stmt* statement, const std::vector<Value>& binds) const;
    Result read(sqlite3_stmt* statement);
    void read(sqlite3_stmt* statement, RowSink& sink);
    sqlite3_stmt* prepareOnce(std::string_view sql);
    static int onProgress(void* self);

    sqlite3* m_db = nullptr;
    std::string m_path;
    std::unordered_map<std::string, sqlite3_stmt*, StringHash, std::equal_to<>> m_statements;
    int m_timeoutSeconds = 0;
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
    bool m_timedOut = false;
    bool m_reading = false;
    int m_explicitDepth = 0;
    bool m_inCommand = false;
    Language m_language = Language::English;
};

} // namespace suitedb
