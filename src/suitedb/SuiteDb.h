#pragma once

// The embedded stand-in of the suite's central database: a SQLite file whose procedures and
// plain statements answer the command texts the client sends, exactly as the server would.
// Depends on nothing but SQLite and the standard library.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace suitedb {

// A datetime as the server types it; text "YYYY-MM-DD HH:MM:SS" (milliseconds optional).
struct DateTime {
    std::string iso;
    bool operator==(const DateTime&) const = default;
};

struct Blob {
    std::vector<unsigned char> bytes;
    bool operator==(const Blob&) const = default;
};

using Value = std::variant<std::monostate, std::int64_t, double, std::string, DateTime, Blob>;

struct Result {
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;
};

// Takes the rows of a command as they are read, one at a time, so that a large result is never
// held whole on the way (Database::execute with a sink).
class RowSink {
public:
    virtual ~RowSink() = default;
    // The types the columns' tables declare ("INTEGER", "TEXT", "REAL", "DATETIME", "BLOB"; empty
    // for a computed column), before columns() when the rows come straight from a statement.
    virtual void declaredTypes(const std::vector<std::string>& types) { (void)types; }
    // Called once, before any row.
    virtual void columns(const std::vector<std::string>& names) = 0;
    // Whether the sink weighs each row before it is read (rowBytes): weighing asks the statement for
    // every value's size, a cost a sink that holds no budget does not pay.
    virtual bool weighsRows() const { return false; }
    // The bytes of the texts and blobs of the row about to be read, before they are copied out of
    // the statement; a sink that cannot hold them stops the reading by raising.
    virtual void rowBytes(std::size_t bytes) { (void)bytes; }
    // One row. The sink may move the values out; the vector is filled afresh for the next row.
    virtual void row(std::vector<Value>& values) = 0;
    // A result that was built whole (a procedure's); by default handed over row by row.
    virtual void whole(Result&& result);
};

// Keeps the rows handed over as one Result, for a caller that wants the whole answer at once.
class CollectRows final : public RowSink {
public:
    void columns(const std::vector<std::string>& names) override { m_result.columns = names; }
    void row(std::vector<Value>& values) override { m_result.rows.push_back(std::move(values)); }
    void whole(Result&& result) override { m_result = std::move(result); }
    Result take() { return std::move(m_result); }

private:
    Result m_result;
};

// Raised for anything the database refuses: unreadable file, malformed command text, unknown
// procedure or option, wrong parameter, a rule the procedure enforces by raising an error.
// what() is the text shown to the user. The database is unchanged when it is raised.
// kind() says which of the server's own failures it stands for; a procedure's refusal is Refusal.
class Error : public std::runtime_error {
public:
    enum class Kind {
        Refusal,
        UnknownProcedure,
        Syntax,
        Conversion,
        DuplicateKey,
        LockTimeout,
        Cancelled,
        OutOfMemory
    };

    // `type`: for a Conversion, the type the value was to become ("int", "numeric", "datetime").
    explicit Error(const std::string& message, Kind kind = Kind::Refusal, std::string type = {})
        : std::runtime_error(message), m_kind(kind), m_type(std::move(type)) {}
    Kind kind() const { return m_kind; }
    const std::string& type() const { return m_type; }

private:
    Kind m_kind;
    std::string m_type;
};

// A value as plain text: NULL as empty text, numbers in their shortest exact form with a point,
// a DateTime as its text, a Blob as "0x" and upper-case hexadecimal digits.
std::string toText(const Value& value);

class Database {
public:
    // Opens an existing suite database, its path given in UTF-8 (Utf8Path.h); raises Error when
    // the file is missing, unreadable or not a suite database.
    static std::unique_ptr<Database> open(const std::string& path);

    // Creates a new suite database with the demo company at PATH (UTF-8; it must not exist yet).
    // scale multiplies customers, invoices and trips for load tests (1 = the plain demo).
    static void create(const std::string& path, int scale = 1);

    virtual ~Database() = default;

    // Runs one command text in one transaction and returns its first result set (empty
    // columns and rows when it returns none). Raises Error and writes nothing on failure.
    virtual Result execute(std::string_view commandText) = 0;
    // The same, the rows handed to sink as they are read. On failure (Error) some rows may have
    // been handed over already; they are not a result and the database is unchanged.
    virtual void execute(std::string_view commandText, RowSink& sink) = 0;

    // Seconds a command may run before it is abandoned with an Error (0 = no limit).
    virtual void setTimeout(int seconds) = 0;
    // May be called from any thread: the command running now ends with an Error of kind
    // Cancelled; without one running, nothing happens.
    virtual void interrupt() = 0;
    // A database served to clients over the network: plain statements may neither read the
    // users' password hashes nor call a function that hands out memory addresses, and no value
    // is longer than 32 MiB.
    virtual void setServed(bool served) = 0;
    // The session's language: the month names date texts are read with ("Dec" in English, the
    // default; "Dic" in Spanish).
    virtual void setSpanish(bool spanish) = 0;

    // An explicit transaction of a session: the commands until its commit or rollback form one
    // transaction, a failing command undone alone. Begins nest and count; commitTransaction ends
    // one level (the last commits), rollbackTransaction all. Its writes hold the write lock
    // until it ends: another connection's write waits at most its lock wait, then fails with an
    // Error of kind LockTimeout.
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;
    virtual int transactionCount() const = 0;
    virtual void setLockWait(int milliseconds) = 0;
};

} // namespace suitedb
