#include "tds/TdsSession.h"

#include "suitedb/CommandParser.h"
#include "tds/TdsChannels.h"
#include "tds/TdsTypes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <optional>
#include <poll.h>
#include <thread>
#include <unordered_map>

namespace tds {

namespace {

constexpr std::uint32_t RefusalNumber = 50000; // what RAISERROR with a message text reports
constexpr std::uint8_t RefusalSeverity = 16;
// What is looked at to type the computed columns of a result before it streams: its first rows,
// as many as these bytes hold (at least one), so that a few large values are never held together.
constexpr std::size_t SampleRows = 256;
constexpr std::size_t SampleBytes = std::size_t{4} << 20;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b) {
    return suitedb::CommandParser::sameName(a, b);
}

// The procedure a call names, for the error token; empty for plain statements and text that
// does not parse.
std::string procedureOf(std::string_view text) {
    if (suitedb::CommandParser::isPlainStatement(text))
        return {};
    try {
        return suitedb::CommandParser::parse(text).procedure;
    } catch (const suitedb::Error&) {
        return {};
    }
}

// One of SQL Server's errors.
struct ServerError {
    std::uint32_t number = RefusalNumber;
    std::uint8_t severity = RefusalSeverity;
    std::uint8_t state = 1;
    std::string text;
};

// The word of `command` at the character `position` (1-based) names, for "Incorrect syntax near".
std::string wordAt(std::string_view command, std::size_t position) {
    std::size_t at = 0;
    for (std::size_t character = 1; at < command.size() && character < position; ++at)
        if ((static_cast<unsigned char>(command[at]) & 0xC0) != 0x80)
            ++character;
    while (at < command.size() && std::isspace(static_cast<unsigned char>(command[at])))
        ++at;
    std::size_t end = at;
    while (end < command.size() && !std::isspace(static_cast<unsigned char>(command[end])) && end - at < 30)
        ++end;
    return std::string(command.substr(at, end - at));
}

ServerError serverError(const suitedb::Error& failure, std::string_view command,
                        const std::string& procedure) {
    const std::string what = failure.what();
    switch (failure.kind()) {
    case suitedb::Error::Kind::UnknownProcedure:
        return {2812, 16, 62, "Could not find stored procedure '" + procedure + "'."};
    case suitedb::Error::Kind::Syntax: {
        std::size_t position = 0;
        const std::size_t digits = what.find_first_of("0123456789");
        if (digits != std::string::npos)
            std::from_chars(what.data() + digits, what.data() + what.size(), position);
        const std::string near = wordAt(command, position);
        return {102, 15, 1,
                near.empty() ? std::string("Incorrect syntax near the end of the command.")
                             : "Incorrect syntax near '" + near + "'."};
    }
    case suitedb::Error::Kind::Conversion: {
        if (what.find("desbordamiento") != std::string::npos)
            return {8115, 16, 2, "Arithmetic overflow error converting expression to data type int."};
        return {8114, 16, 5,
                "Error converting data type varchar to " +
                    (failure.type().empty() ? "numeric" : failure.type()) + "."};
    }
    case suitedb::Error::Kind::DuplicateKey: {
        // "...: UNIQUE constraint failed: Table.Column"
        std::string table = "dbo";
        const std::size_t failed = what.rfind(": ");
        if (failed != std::string::npos)
            table = what.substr(failed + 2, what.find('.', failed) - failed - 2);
        return {2627, 14, 1,
                "Violation of PRIMARY KEY constraint 'PK_" + table +
                    "'. Cannot insert duplicate key in object 'dbo." + table + "'."};
    }
    case suitedb::Error::Kind::LockTimeout:
        return {1222, 16, 56, "Lock request time out period exceeded."};
    case suitedb::Error::Kind::Cancelled:
    case suitedb::Error::Kind::Refusal:
        break;
    }
    return {RefusalNumber, RefusalSeverity, 1, what};
}

// An answer cut into packets as it grows: a long result never waits whole in memory.
class ReplyStream {
public:
    ReplyStream(Channel& channel, std::size_t packetSize)
        : m_channel(channel), m_room(std::max<std::size_t>(packetSize, 512) - HeaderSize) {}
    ReplyStream(Channel& channel, const SessionState& state) : ReplyStream(channel, state.packetSize) {
        m_out.setVersion(state.version);
    }

    TdsWriter& out() { return m_out; }
    // Sends every full packet; false once the client is gone.
    bool flushFull() {
        std::size_t sent = 0;
        while (!m_failed && m_out.size() - sent > m_room) {
            send(sent, m_room, false);
            sent += m_room;
        }
        // Taken off the front once for all the packets: a value of many packets is moved once.
        m_out.drop(sent);
        return !m_failed;
    }
    bool finish() {
        flushFull();
        if (!m_failed)
            send(0, m_out.size(), true);
        m_out.clear();
        return !m_failed;
    }
    // The answer broken off: what is there goes, never marked as its end.
    void breakOff() {
        flushFull();
        if (!m_failed && m_out.size() > 0)
            send(0, m_out.size(), false);
        m_out.clear();
    }

private:
    // The `size` bytes of the answer from `from` as one packet.
    void send(std::size_t from, std::size_t size, bool last) {
        std::uint8_t header[HeaderSize] = {std::uint8_t(PacketType::Reply),
                                           std::uint8_t(last ? StatusEndOfMessage : 0),
                                           std::uint8_t((size + HeaderSize) >> 8),
                                           std::uint8_t(size + HeaderSize),
                                           0,
                                           0,
                                           m_packetId++,
                                           0};
        Bytes packet(header, header + HeaderSize);
        const auto begin = m_out.data().begin() + std::ptrdiff_t(from);
        packet.insert(packet.end(), begin, begin + std::ptrdiff_t(size));
        m_failed = !m_channel.write(packet.data(), packet.size());
    }

    Channel& m_channel;
    std::size_t m_room;
    TdsWriter m_out;
    std::uint8_t m_packetId = 1;
    bool m_failed = false;
};

// Stops the database's reading when the answer cannot go on.
struct AnswerStopped {};

// The bytes a row's values hold.
std::size_t heldBytes(const std::vector<suitedb::Value>& values) {
    std::size_t bytes = 0;
    for (const suitedb::Value& value : values) {
        bytes += sizeof value;
        if (const auto* text = std::get_if<std::string>(&value))
            bytes += text->size();
        else if (const auto* blob = std::get_if<suitedb::Blob>(&value))
            bytes += blob->bytes.size();
        else if (const auto* date = std::get_if<suitedb::DateTime>(&value))
            bytes += date->iso.size();
    }
    return bytes;
}

// A result set on its way to the client: typed from the declarations and its first rows, then
// written row by row.
class ResultSink final : public suitedb::RowSink {
public:
    ResultSink(ReplyStream& stream, std::uint32_t version, int cutOffRows)
        : m_stream(stream), m_version(version), m_cutOffRows(cutOffRows) {}

    // Written before the column metadata (a procedure's inner count).
    void beforeMetadata(std::function<void()> prologue) { m_prologue = std::move(prologue); }

    void declaredTypes(const std::vector<std::string>& types) override { m_declared = types; }
    void columns(const std::vector<std::string>& names) override { m_names = names; }
    void row(std::vector<suitedb::Value>& values) override {
        if (m_names.empty())
            return;
        if (!m_started) {
            m_sampleBytes += heldBytes(values);
            m_sample.push_back(std::move(values));
            if (m_sample.size() >= SampleRows || m_sampleBytes >= SampleBytes)
                start();
            return;
        }
        put(values);
    }
    void whole(suitedb::Result&& result) override {
        m_declared.clear();
        m_names = std::move(result.columns);
        m_sample = std::move(result.rows);
        if (!m_names.empty())
            start();
    }

    // Ends the result; false when the command gave none.
    bool finish() {
        if (m_names.empty())
            return false;
        if (!m_started)
            start();
        return true;
    }
    std::uint64_t rows() const { return m_rows; }
    bool brokenOff() const { return m_brokenOff; }
    bool clientGone() const { return m_clientGone; }
    const std::optional<ValueDoesNotFit>& misfit() const { return m_misfit; }

private:
    void start() {
        m_started = true;
        m_types = columnTypes(m_declared, m_names, m_sample);
        if (m_prologue)
            m_prologue();
        writeColumnMetadata(m_stream.out(), m_names, m_types, m_version);
        std::vector<std::vector<suitedb::Value>> sample = std::move(m_sample);
        m_sample.clear();
        for (const auto& values : sample)
            put(values);
    }
    void put(const std::vector<suitedb::Value>& values) {
        if (m_cutOffRows > 0 && m_rows == std::uint64_t(m_cutOffRows)) {
            m_brokenOff = true;
            throw AnswerStopped{};
        }
        try {
            writeRow(m_stream.out(), values, m_types, m_version);
        } catch (const ValueDoesNotFit& misfit) {
            m_misfit = misfit;
            throw AnswerStopped{};
        }
        ++m_rows;
        if (!m_stream.flushFull()) {
            m_clientGone = true;
            throw AnswerStopped{};
        }
    }

    ReplyStream& m_stream;
    std::uint32_t m_version;
    int m_cutOffRows;
    std::function<void()> m_prologue;
    std::vector<std::string> m_declared;
    std::vector<std::string> m_names;
    std::vector<SqlType> m_types;
    std::vector<std::vector<suitedb::Value>> m_sample;
    std::size_t m_sampleBytes = 0;
    bool m_started = false;
    std::uint64_t m_rows = 0;
    bool m_brokenOff = false;
    bool m_clientGone = false;
    std::optional<ValueDoesNotFit> m_misfit;
};

// While a statement runs, watches the connection: anything from the client (its attention, or
// its leaving) interrupts the statement. Its thread comes from `starter`, whose failure (no
// thread to be had) it lets through.
class AttentionWatch {
public:
    AttentionWatch(int socket, suitedb::Database& database, const ThreadStarter& starter) {
        if (socket < 0)
            return;
        m_thread = starter([this, socket, &database] {
            pollfd watched{socket, POLLIN, 0};
            while (!m_done) {
                if (::poll(&watched, 1, 50) > 0) {
                    m_heard = true;
                    database.interrupt();
                    return;
                }
            }
        });
    }
    ~AttentionWatch() {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    AttentionWatch(const AttentionWatch&) = delete;
    AttentionWatch& operator=(const AttentionWatch&) = delete;
    bool heard() {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_heard;
    }

private:
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_heard{false};
    std::thread m_thread;
};

// The words of a session statement after its first (SET, BEGIN, COMMIT, ROLLBACK), up to ';',
// the end of its line or the next statement.
std::vector<std::string> takeStatement(std::string_view& rest) {
    static constexpr std::string_view Starts[] = {"SET",    "EXEC",   "EXECUTE", "SELECT", "INSERT",
                                                  "UPDATE", "DELETE", "BEGIN",   "COMMIT", "ROLLBACK"};
    std::vector<std::string> words;
    while (!rest.empty() && std::isalpha(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    for (;;) {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == ','))
            rest.remove_prefix(1);
        if (rest.empty())
            break;
        if (rest.front() == ';' || rest.front() == '\n' || rest.front() == '\r') {
            rest.remove_prefix(1);
            break;
        }
        std::size_t end = 0;
        if (rest.front() == '\'') {
            end = rest.find('\'', 1);
            end = end == std::string_view::npos ? rest.size() : end + 1;
        } else {
            while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end])) &&
                   rest[end] != ';' && rest[end] != ',')
                ++end;
        }
        const std::string_view word = rest.substr(0, end);
        if (!words.empty() && std::any_of(std::begin(Starts), std::end(Starts),
                                          [word](std::string_view start) { return sameName(word, start); }))
            break;
        words.emplace_back(word);
        rest.remove_prefix(end);
    }
    return words;
}

bool startsWithWord(std::string_view text, std::string_view word) {
    return text.size() >= word.size() && sameName(text.substr(0, word.size()), word) &&
           (text.size() == word.size() || !std::isalnum(static_cast<unsigned char>(text[word.size()])));
}

// The language a name stands for, as SQL Server names it; empty when unknown.
std::string languageNamed(std::string_view name) {
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
        name = name.substr(1, name.size() - 2);
    if (sameName(name, "us_english") || sameName(name, "English"))
        return "us_english";
    if (sameName(name, "Spanish") || name == "Español" || sameName(name, "Espanol"))
        return "Spanish";
    return {};
}

std::string unquoted(std::string_view literal) {
    std::string text;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        text.push_back(literal[i]);
        if (literal[i] == '\'' && literal[i + 1] == '\'')
            ++i;
    }
    return text;
}

std::string upperName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return upper;
}

// sp_executesql's statement with each @name of its parameters (after the statement and their
// declaration) replaced by its value, outside quoted text. The names are found in a table, so
// that a call of many parameters costs no more per name than one of few.
std::string withParameters(const std::string& statement, const std::vector<RpcParameter>& parameters) {
    std::unordered_map<std::string, const std::string*> values;
    values.reserve(parameters.size());
    for (std::size_t i = 2; i < parameters.size(); ++i)
        values.emplace(upperName(parameters[i].name), &parameters[i].literal); // the first of a name wins
    std::string out;
    for (std::size_t i = 0; i < statement.size();) {
        const char c = statement[i];
        if (c == '\'') {
            const std::size_t end = statement.find('\'', i + 1);
            const std::size_t stop = end == std::string::npos ? statement.size() : end + 1;
            out.append(statement, i, stop - i);
            i = stop;
            continue;
        }
        if (c == '@') {
            std::size_t end = i + 1;
            while (end < statement.size() &&
                   (std::isalnum(static_cast<unsigned char>(statement[end])) || statement[end] == '_'))
                ++end;
            const std::string_view name(statement.data() + i, end - i);
            const auto found = values.find(upperName(name));
            if (found != values.end()) {
                out += *found->second;
                i = end;
                continue;
            }
            out.append(statement, i, end - i);
            i = end;
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

// A name a command text may carry as it is: letters, digits and _ (a first character that is no
// digit), after `prefix`.
bool isIdentifier(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix))
        return false;
    name.remove_prefix(prefix.size());
    const auto wordCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    return !name.empty() && !std::isdigit(static_cast<unsigned char>(name.front())) &&
           std::all_of(name.begin(), name.end(), wordCharacter);
}

// A procedure's name as a call may give it: one identifier, or several joined by dots (its
// schema, its database).
bool isProcedureName(std::string_view name) {
    for (;;) {
        const std::size_t dot = name.find('.');
        if (!isIdentifier(name.substr(0, dot), ""))
            return false;
        if (dot == std::string_view::npos)
            return true;
        name.remove_prefix(dot + 1);
    }
}

// Where the answer of a request goes when a fault test loses it.
class DiscardChannel final : public Channel {
public:
    bool read(std::uint8_t*, std::size_t) override { return false; }
    bool write(const std::uint8_t*, std::size_t) override { return true; }
};

// One conversation: the client's channel, the session's own database connection and state.
class Conversation {
public:
    Conversation(Channel& channel, int socket, ServerShared& shared, suitedb::Database& database,
                 SessionState& state)
        : m_channel(channel), m_socket(socket), m_shared(shared), m_database(database), m_state(state) {}

    // Answers one batch; false when the conversation cannot go on.
    bool batch(const std::string& text) {
        ReplyStream stream(m_channel, m_state);
        std::string_view rest = trimmed(text);
        for (;;) {
            // A pool's reset of a kept session: a transaction left open is rolled back, none is no error.
            if (isConditionalRollback(rest)) {
                const std::size_t end = rest.find(';');
                rest = trimmed(end == std::string_view::npos ? std::string_view() : rest.substr(end + 1));
                if (m_database.transactionCount() > 0)
                    rollbackTransaction(stream.out());
                stream.out().done(Token::Done, rest.empty() ? DoneFinal : DoneMore, Command::Select, 0,
                                  m_state.version);
                continue;
            }
            const bool set = startsWithWord(rest, "SET");
            const bool transaction = isTransactionStatement(rest);
            if (!set && !transaction)
                break;
            const bool begin = startsWithWord(rest, "BEGIN");
            const bool commit = startsWithWord(rest, "COMMIT");
            const std::vector<std::string> words = takeStatement(rest);
            rest = trimmed(rest);
            const bool done = set      ? setOption(stream.out(), words)
                              : begin  ? beginTransaction(stream.out())
                              : commit ? commitTransaction(stream.out())
                                       : rollbackTransaction(stream.out());
            if (!done) {
                stream.out().done(Token::Done, DoneError, Command::Set, 0, m_state.version);
                return stream.finish();
            }
            stream.out().done(Token::Done, rest.empty() ? DoneFinal : DoneMore, Command::Set, 0,
                              m_state.version);
        }
        if (rest.empty()) {
            if (stream.out().size() == 0)
                stream.out().done(Token::Done, DoneFinal, Command::Select, 0, m_state.version);
            return stream.finish();
        }
        if (const auto name = transactionCountQuery(rest)) {
            const std::vector<SqlType> types{SqlType::Int};
            writeColumnMetadata(stream.out(), {*name}, types, m_state.version);
            writeRow(stream.out(), {suitedb::Value{std::int64_t(m_database.transactionCount())}}, types,
                     m_state.version);
            stream.out().done(Token::Done, DoneCount, Command::Select, 1, m_state.version);
            return stream.finish();
        }
        // Under implicit transactions (a driver with autocommit off) a command opens one when none is.
        if (m_state.implicitTransactions && m_database.transactionCount() == 0 &&
            !beginTransaction(stream.out())) {
            stream.out().done(Token::Done, DoneError, Command::Select, 0, m_state.version);
            return stream.finish();
        }
        return command(stream, rest);
    }

    // A remote procedure call, run as the command text it stands for.
    bool rpc(const Bytes& payload) {
        const auto call = parseRpc(payload, m_state.version);
        if (!call)
            return refuse("Incorrect or unsupported remote procedure call.");
        std::string text;
        if (sameName(call->procedure, "sp_executesql")) {
            if (call->parameters.empty() || !call->parameters.front().literal.starts_with('\''))
                return refuse("sp_executesql expects its statement first.");
            text = withParameters(unquoted(call->parameters.front().literal), call->parameters);
        } else {
            // The names go into the command text as they are: only plain names are taken, never
            // text that would read as more of the command.
            if (!isProcedureName(call->procedure))
                return refuse("Incorrect procedure name '" + call->procedure + "'.");
            text = "Exec " + call->procedure;
            const char* separator = " ";
            for (const RpcParameter& parameter : call->parameters) {
                if (parameter.name.empty())
                    return refuse("Procedure parameters are taken by name only.");
                if (!isIdentifier(parameter.name, "@"))
                    return refuse("Incorrect parameter name '" + parameter.name + "'.");
                text += separator + parameter.name + "=" + parameter.literal;
                separator = ", ";
            }
        }
        return batch(text);
    }

    // A transaction manager request.
    bool transactionRequest(const Bytes& payload) {
        ReplyStream stream(m_channel, m_state);
        TdsWriter& out = stream.out();
        const auto request = parseTransactionRequest(payload, m_state.version);
        bool done = false;
        if (!request) {
            error(out, {RefusalNumber, RefusalSeverity, 1, "Incorrect transaction manager request."}, "");
        } else if (request->kind == TransactionRequest::Begin) {
            done = beginTransaction(out);
        } else if (request->kind == TransactionRequest::Commit ||
                   request->kind == TransactionRequest::Rollback) {
            done = request->kind == TransactionRequest::Commit ? commitTransaction(out)
                                                               : rollbackTransaction(out);
            if (done && request->beginAfter)
                done = beginTransaction(out);
        } else {
            error(out,
                  {RefusalNumber, RefusalSeverity, 1,
                   "This transaction manager request is not supported here."},
                  "");
        }
        out.done(Token::Done, done ? DoneFinal : DoneError, Command::Select, 0, m_state.version);
        return stream.finish();
    }

    // A message of a type the server does not take, or a call it will not make.
    bool refuse(std::string_view text) {
        ReplyStream stream(m_channel, m_state);
        stream.out().error(RefusalNumber, 1, RefusalSeverity, text, m_shared.settings.serverName, "", 1);
        stream.out().done(Token::Done, DoneError, Command::Select, 0, m_state.version);
        return stream.finish();
    }

    // An attention that came when nothing ran.
    bool acknowledgeAttention() {
        ReplyStream stream(m_channel, m_state);
        stream.out().done(Token::Done, DoneAttention, Command::Select, 0, m_state.version);
        return stream.finish();
    }

    bool complete() const { return m_complete; }

private:
    void error(TdsWriter& out, const ServerError& failure, const std::string& procedure) {
        out.error(failure.number, failure.state, failure.severity, failure.text, m_shared.settings.serverName,
                  procedure, 1);
    }

    static bool isTransactionStatement(std::string_view text) {
        if (startsWithWord(text, "COMMIT") || startsWithWord(text, "ROLLBACK"))
            return true;
        if (!startsWithWord(text, "BEGIN"))
            return false;
        const std::string_view next = trimmed(text.substr(5));
        return startsWithWord(next, "TRAN") || startsWithWord(next, "TRANSACTION");
    }

    // "IF @@TRANCOUNT > 0 ROLLBACK [TRAN | TRANSACTION]", up to its end or a ';'.
    static bool isConditionalRollback(std::string_view text) {
        if (!startsWithWord(text, "IF"))
            return false;
        text = trimmed(text.substr(2));
        if (!startsWithWord(text, "@@TRANCOUNT"))
            return false;
        text = trimmed(text.substr(11));
        if (!text.starts_with('>'))
            return false;
        text = trimmed(text.substr(1));
        if (!text.starts_with('0'))
            return false;
        text = trimmed(text.substr(1));
        return startsWithWord(text, "ROLLBACK");
    }

    // "SELECT @@TRANCOUNT [[AS] name]": the column's name, else nullopt.
    static std::optional<std::string> transactionCountQuery(std::string_view text) {
        while (!text.empty() && (text.back() == ';' || std::isspace(static_cast<unsigned char>(text.back()))))
            text.remove_suffix(1);
        if (!startsWithWord(text, "SELECT"))
            return std::nullopt;
        text = trimmed(text.substr(6));
        if (!startsWithWord(text, "@@TRANCOUNT"))
            return std::nullopt;
        text = trimmed(text.substr(11));
        if (startsWithWord(text, "AS"))
            text = trimmed(text.substr(2));
        if (std::any_of(text.begin(), text.end(),
                        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '_'; }))
            return std::nullopt;
        return std::string(text);
    }

    Bytes descriptor() const {
        Bytes bytes;
        for (int shift = 0; shift < 64; shift += 8)
            bytes.push_back(std::uint8_t(m_transaction >> shift));
        return bytes;
    }

    bool beginTransaction(TdsWriter& out) {
        try {
            m_database.beginTransaction();
        } catch (const suitedb::Error& failure) {
            error(out, serverError(failure, "", ""), "");
            return false;
        }
        if (m_database.transactionCount() == 1) {
            ++m_transaction;
            out.envChangeBytes(8, descriptor(), {});
        }
        return true;
    }

    bool commitTransaction(TdsWriter& out) {
        if (m_database.transactionCount() == 0) {
            error(out,
                  {3902, 16, 1, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."},
                  "");
            return false;
        }
        try {
            m_database.commitTransaction();
        } catch (const suitedb::Error& failure) {
            error(out, serverError(failure, "", ""), "");
            return false;
        }
        if (m_database.transactionCount() == 0)
            out.envChangeBytes(9, {}, descriptor());
        return true;
    }

    bool rollbackTransaction(TdsWriter& out) {
        if (m_database.transactionCount() == 0) {
            error(out,
                  {3903, 16, 1, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."},
                  "");
            return false;
        }
        m_database.rollbackTransaction();
        out.envChangeBytes(10, {}, descriptor());
        return true;
    }

    bool setOption(TdsWriter& out, const std::vector<std::string>& words) {
        const std::string option = words.empty() ? std::string() : words.front();
        const std::string value = words.size() > 1 ? words.back() : std::string();
        if (sameName(option, "LANGUAGE")) {
            const std::string language = languageNamed(value);
            if (language.empty()) {
                error(out, {2737, 16, 1, "'" + value + "' is not an official language name."}, "");
                return false;
            }
            out.envChange(2, language, m_state.language);
            out.info(5703, "Changed language setting to " + language + ".", m_shared.settings.serverName);
            m_state.language = language;
            m_database.setSpanish(language == "Spanish");
            return true;
        }
        if (sameName(option, "NOCOUNT")) {
            m_state.noCount = sameName(value, "ON");
            return true;
        }
        if (sameName(option, "LOCK_TIMEOUT")) {
            int milliseconds = -1;
            std::from_chars(value.data(), value.data() + value.size(), milliseconds);
            // -1, waiting for ever, is bounded by the statement's time limit instead.
            m_database.setLockWait(milliseconds >= 0 ? milliseconds
                                                     : m_shared.settings.statementSeconds * 1000);
            return true;
        }
        static constexpr std::string_view Accepted[] = {"DATEFORMAT",
                                                        "TEXTSIZE",
                                                        "ANSI_NULLS",
                                                        "ANSI_WARNINGS",
                                                        "ANSI_PADDING",
                                                        "ANSI_NULL_DFLT_ON",
                                                        "QUOTED_IDENTIFIER",
                                                        "ARITHABORT",
                                                        "CONCAT_NULL_YIELDS_NULL",
                                                        "NUMERIC_ROUNDABORT",
                                                        "CURSOR_CLOSE_ON_COMMIT",
                                                        "XACT_ABORT",
                                                        "DATEFIRST",
                                                        "LOCK_TIMEOUT",
                                                        "DEADLOCK_PRIORITY",
                                                        "TRANSACTION",
                                                        "IMPLICIT_TRANSACTIONS",
                                                        "ROWCOUNT"};
        const bool known = std::any_of(std::begin(Accepted), std::end(Accepted),
                                       [&option](std::string_view name) { return sameName(option, name); });
        if (!known || words.size() < 2) {
            error(out, {195, 15, 1, "'" + option + "' is not a recognized SET option."}, "");
            return false;
        }
        if (sameName(option, "IMPLICIT_TRANSACTIONS")) {
            m_state.implicitTransactions = sameName(value, "ON");
            return true;
        }
        // What this server cannot do is refused rather than pretended.
        if (sameName(option, "ROWCOUNT") && value != "0") {
            error(out,
                  {RefusalNumber, RefusalSeverity, 1,
                   "SET " + option + " " + value + " is not supported here."},
                  "");
            return false;
        }
        return true;
    }

    bool command(ReplyStream& stream, std::string_view text) {
        TdsWriter& out = stream.out();
        const std::uint32_t version = m_state.version;
        const std::string procedure = procedureOf(text);
        const bool isProcedure = !procedure.empty();
        ResultSink sink(stream, version, m_shared.cutOffRows.load());
        // Every call is answered as a procedure that runs a statement before its answer would be:
        // the count of that statement comes first, the classic reason a client that takes the first
        // result for the answer sees no rows.
        bool prologueWritten = false;
        const auto prologue = [&] {
            if (isProcedure && !prologueWritten && !m_state.noCount)
                out.done(Token::DoneInProc, DoneMore | DoneCount, Command::Insert, 1, version);
            prologueWritten = true;
        };
        sink.beforeMetadata(prologue);
        std::optional<ServerError> failure;
        bool heard = false;
        {
            std::optional<AttentionWatch> watch;
            try {
                watch.emplace(m_socket, m_database, m_shared.settings.threadStarter);
            } catch (const std::exception& noThread) { // std::system_error or std::bad_alloc
                // Without its watch a statement could not be cancelled: it is not run.
                failure = ServerError{NoThreadNumber, 16, 1, noThreadText("statement", noThread)};
            }
            if (watch) {
                try {
                    m_database.execute(text, sink);
                } catch (const suitedb::Error& refusal) {
                    failure = serverError(refusal, text, procedure);
                }
                heard = watch->heard();
            }
        }
        // A short result is typed and written only now, when it has ended.
        bool hadResult = false;
        if (!failure && !heard) {
            try {
                prologue();
                hadResult = sink.finish();
            } catch (const AnswerStopped&) {
                // what stopped it is asked of the sink below
            }
        }
        if (sink.clientGone())
            return false;
        if (sink.brokenOff()) {
            m_complete = false;
            stream.breakOff();
            return false;
        }
        if (heard)
            return attention(stream);
        if (sink.misfit()) {
            const ValueDoesNotFit& misfit = *sink.misfit();
            failure = ServerError{245, 16, 1,
                                  "Conversion failed when converting the nvarchar value '" + misfit.value +
                                      "' to data type " + std::string(typeName(misfit.type)) + "."};
        }
        if (failure) {
            error(out, *failure, failure->number == 2812 ? std::string() : procedure);
            if (isProcedure && failure->number != 2812) {
                out.returnStatus(-6);
                out.done(Token::DoneProc, DoneError, Command::Execute, 0, version);
            } else {
                out.done(Token::Done, DoneError, Command::Select, 0, version);
            }
            return stream.finish();
        }
        const std::uint16_t count = m_state.noCount ? 0 : DoneCount;
        if (hadResult)
            out.done(isProcedure ? Token::DoneInProc : Token::Done,
                     std::uint16_t((isProcedure ? DoneMore : DoneFinal) | count), Command::Select,
                     sink.rows(), version);
        else if (!isProcedure)
            out.done(Token::Done, DoneFinal, Command::Select, 0, version);
        if (isProcedure) {
            out.returnStatus(0);
            out.done(Token::DoneProc, DoneFinal, Command::Execute, 0, version);
        }
        return stream.finish();
    }

    // The client cancelled: its attention is read and acknowledged, whatever went before.
    bool attention(ReplyStream& stream) {
        const auto message = readMessage(m_channel, m_shared.settings.loginMessageLimit);
        if (!message || message->type != PacketType::Attention)
            return false;
        stream.out().done(Token::Done, DoneAttention, Command::Select, 0, m_state.version);
        return stream.finish();
    }

    Channel& m_channel;
    int m_socket;
    ServerShared& m_shared;
    suitedb::Database& m_database;
    SessionState& m_state;
    bool m_complete = true;
    std::uint64_t m_transaction = 0;
};

// Keeps what is written, for answerBatch.
class MemoryChannel final : public Channel {
public:
    bool read(std::uint8_t*, std::size_t) override { return false; }
    bool write(const std::uint8_t* data, std::size_t size) override {
        m_bytes.insert(m_bytes.end(), data, data + size);
        return true;
    }
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// The encryption the server answers a client's pre-login with.
std::uint8_t agreedEncryption(std::uint8_t asked, const ServerSettings& settings) {
    if (!settings.tls)
        return EncryptNotSup;
    if (settings.requireEncryption)
        return EncryptReq;
    if (asked == EncryptNotSup)
        return EncryptNotSup;
    return asked == EncryptOff ? EncryptOff : EncryptOn;
}

} // namespace

std::thread startThread(std::function<void()> body) {
    return std::thread(std::move(body));
}

std::string noThreadText(std::string_view what, const std::exception& failure) {
    return "The server could not start a thread for this " + std::string(what) + ": " + failure.what() + ".";
}

Bytes TdsSession::answerBatch(ServerShared& shared, suitedb::Database& database, const std::string& text,
                              bool* complete, SessionState state) {
    MemoryChannel channel;
    Conversation conversation(channel, -1, shared, database, state);
    conversation.batch(text);
    *complete = conversation.complete();
    // The packet headers taken out again.
    const Bytes& packets = channel.bytes();
    Bytes tokens;
    for (std::size_t at = 0; at + HeaderSize <= packets.size();) {
        const std::size_t length = (std::size_t(packets[at + 2]) << 8) | packets[at + 3];
        tokens.insert(tokens.end(), packets.begin() + std::ptrdiff_t(at + HeaderSize),
                      packets.begin() + std::ptrdiff_t(std::min(at + length, packets.size())));
        at += length;
    }
    return tokens;
}

bool TdsSession::login(const Message& message) {
    const ServerSettings& settings = m_shared.settings;
    const auto login = parseLogin7(message.payload);
    TdsWriter out;
    const auto refuse = [&](std::uint32_t version) {
        out.done(Token::Done, DoneError, Command::Select, 0, version);
        m_loginAnswer = out.data();
        return false;
    };
    if (!login) {
        out.error(18456, 1, 14, "Login failed.", settings.serverName, "", 1);
        return refuse(Tds74);
    }
    const std::uint32_t version = answeredVersion(login->tdsVersion);
    out.setVersion(version == 0 ? Tds71 : version);
    if (version == 0) {
        out.error(18456, 1, 14, "Login failed. This server speaks TDS 7.1 to 7.4.", settings.serverName, "",
                  1);
        return refuse(Tds71);
    }
    bool knownLogin = false;
    {
        std::lock_guard lock(m_shared.mutex);
        knownLogin = login->userName == LoginName && login->password == m_shared.password;
    }
    const bool knownDatabase = login->database.empty() || sameName(login->database, DatabaseName);
    if (!knownLogin || !knownDatabase) {
        if (knownLogin)
            out.error(4060, 1, 11,
                      "Cannot open database \"" + login->database +
                          "\" requested by the login. The login failed.",
                      settings.serverName, "", 1);
        out.error(18456, 1, 14, "Login failed for user '" + login->userName + "'.", settings.serverName, "",
                  1);
        return refuse(version);
    }
    try {
        m_database = suitedb::Database::open(settings.databasePath);
    } catch (const suitedb::Error& failure) {
        out.error(4060, 1, 11, failure.what(), settings.serverName, "", 1);
        return refuse(version);
    }
    m_database->setServed(true);
    m_database->setTimeout(settings.statementSeconds);
    m_database->setLockWait(settings.lockWaitMilliseconds);
    m_state.version = version;
    if (login->packetSize >= 512 && login->packetSize <= 32767)
        m_state.packetSize = login->packetSize;
    // The language the login asks for, else the login's default.
    const std::string asked = languageNamed(login->language);
    m_state.language = asked.empty() ? languageNamed(settings.language) : asked;
    if (m_state.language.empty())
        m_state.language = "us_english";
    m_database->setSpanish(m_state.language == "Spanish");
    out.envChange(1, DatabaseName, "master");
    out.info(5701, "Changed database context to '" + std::string(DatabaseName) + "'.", settings.serverName);
    out.collationChange();
    out.envChange(2, m_state.language, "");
    out.info(5703, "Changed language setting to " + m_state.language + ".", settings.serverName);
    out.loginAck("Microsoft SQL Server", version);
    const std::string packetSize = std::to_string(m_state.packetSize);
    out.envChange(4, packetSize, packetSize);
    out.done(Token::Done, DoneFinal, Command::Select, 0, version);
    m_loginAnswer = out.data();
    return true;
}

void TdsSession::run() {
    const ServerSettings& settings = m_shared.settings;
    m_session = m_shared.addSession();
    SocketChannel plain(m_socket);
    plain.setLimits({settings.loginSeconds, settings.messageSeconds, settings.writeSeconds});
    // Everything up to the login's answer, however its bytes are spread out.
    if (settings.loginSeconds > 0)
        plain.setDeadline(SocketChannel::Clock::now() + std::chrono::seconds(settings.loginSeconds));
    std::unique_ptr<TlsChannel> tls;
    Channel* channel = &plain;
    std::uint8_t encryption = EncryptNotSup;
    auto message = readMessage(plain, settings.loginMessageLimit);
    if (message && message->type == PacketType::PreLogin) {
        const auto prelogin = parsePreLogin(message->payload);
        if (!prelogin)
            return;
        encryption = agreedEncryption(prelogin->encryption, settings);
        const Bytes answer = packetize(PacketType::Reply, preLoginAnswer(encryption), 4096);
        if (!plain.write(answer.data(), answer.size()))
            return;
        // A client that will not encrypt hears that the server insists, and nothing more.
        if (encryption == EncryptReq && prelogin->encryption == EncryptNotSup)
            return;
        if (encryption != EncryptNotSup) {
            tls = std::make_unique<TlsChannel>(plain, *settings.tls);
            if (!tls->handshake())
                return;
            channel = tls.get();
        }
        message = readMessage(*channel, settings.loginMessageLimit);
    } else if (settings.requireEncryption) {
        return;
    }
    if (!message || message->type != PacketType::Login7)
        return;
    const bool admitted = login(*message);
    m_shared.countLogin(m_session);
    // Encryption of the login only: the rest travels bare.
    if (encryption == EncryptOff)
        channel = &plain;
    const Bytes packets = packetize(PacketType::Reply, m_loginAnswer, admitted ? m_state.packetSize : 4096);
    if (!channel->write(packets.data(), packets.size()) || !admitted)
        return;
    plain.setDeadline(SocketChannel::Clock::time_point::max());
    Conversation conversation(*channel, m_socket, m_shared, *m_database, m_state);
    for (;;) {
        // An open transaction holds back the others: its owner may stay silent less long. When
        // the session ends for it, closing its connection rolls the transaction back.
        plain.setIdleLimit(m_database->transactionCount() > 0 ? settings.transactionIdleSeconds
                                                              : settings.idleSeconds);
        message = readMessage(*channel, settings.messageLimit);
        if (!message)
            return;
        if (message->type != PacketType::Attention) {
            m_shared.countRequest(m_session);
            if (m_shared.requestsBeforeLostAnswer.load() >= 0 && m_shared.requestsBeforeLostAnswer-- == 0) {
                // Done, and its answer lost with the connection.
                DiscardChannel nowhere;
                Conversation lost(nowhere, m_socket, m_shared, *m_database, m_state);
                if (message->type == PacketType::SqlBatch)
                    if (const auto text = batchText(message->payload, m_state.version))
                        lost.batch(*text);
                if (message->type == PacketType::Rpc)
                    lost.rpc(message->payload);
                return;
            }
        }
        switch (message->type) {
        case PacketType::SqlBatch: {
            const auto text = batchText(message->payload, m_state.version);
            if (!text) {
                if (!conversation.refuse("Incorrect batch."))
                    return;
                continue;
            }
            if (m_shared.stallBatches.load())
                continue;
            if (!conversation.batch(*text))
                return;
            continue;
        }
        case PacketType::Rpc:
            if (m_shared.stallBatches.load())
                continue;
            if (!conversation.rpc(message->payload))
                return;
            continue;
        case PacketType::TransactionManager:
            if (!conversation.transactionRequest(message->payload))
                return;
            continue;
        case PacketType::Attention:
            if (m_shared.stallBatches.load())
                continue;
            if (!conversation.acknowledgeAttention())
                return;
            continue;
        default:
            if (!conversation.refuse("This server answers SQL batches only."))
                return;
            continue;
        }
    }
}

} // namespace tds
