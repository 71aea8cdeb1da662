/*
 * Answers each request of a logged-in session: each method builds tokens in a ReplyStream's writer
 * and returns what the stream's finish returns. batch handles session statements at the front of
 * the text (SET, transaction statements, a pool's conditional rollback), answering each with its
 * own DONE. It then hands the one remaining command to command, which runs it on the session's
 * database through a ResultSink while an AttentionWatch listens for a cancel. rpc turns a call
 * into command text and goes through batch. Transaction manager requests share the begin, commit
 * and rollback helpers, which keep m_transaction and the environment changes in step with the
 * database's nesting count.
 */
#include "tds/TdsConversation.h"

#include "suitedb/CommandParser.h"
#include "tds/TdsErrors.h"
#include "tds/TdsReply.h"
#include "tds/TdsStatements.h"
#include "tds/TdsTypes.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace tds {

namespace {

// Names compare by the same rule as suitedb's command parser, so SET options, procedure names and
// language names match as the database matches its own names.
bool sameName(std::string_view a, std::string_view b) {
    return suitedb::CommandParser::sameName(a, b);
}

} // namespace

bool Conversation::batch(const std::string& text) {
    ReplyStream stream(m_channel, m_state);
    // Comments may stand anywhere; neither the session statements nor the database's calls read them.
    const std::optional<std::string> uncommented = withoutComments(text);
    if (!uncommented) {
        error(stream.out(), {113, 15, 1, "Missing end comment mark '*/'."}, "");
        stream.out().done(Token::Done, DoneError, Command::Select, 0, m_state.version);
        return stream.finish();
    }
    std::string_view rest = trimmed(*uncommented);
    for (;;) {
        // A pool's reset of a kept session: a transaction left open is rolled back, none is no error.
        if (isConditionalRollback(rest)) {
            // The rollback statement runs to its first ';'; with none, the whole rest is taken and
            // the loop finds nothing more after it.
            const std::size_t end = rest.find(';');
            rest = trimmed(end == std::string_view::npos ? std::string_view() : rest.substr(end + 1));
            if (m_database.transactionCount() > 0)
                rollbackTransaction(stream.out());
            // DoneMore tells the client another DONE follows in this answer; only the batch's last
            // statement gets DoneFinal.
            stream.out().done(Token::Done, rest.empty() ? DoneFinal : DoneMore, Command::Select, 0,
                              m_state.version);
            continue;
        }
        const bool set = startsWithWord(rest, "SET");
        const bool transaction = isTransactionStatement(rest);
        // Only a leading run of SET and transaction statements is handled here; the first other
        // statement ends the loop, and everything from it on is one command.
        if (!set && !transaction)
            break;
        const bool begin = startsWithWord(rest, "BEGIN");
        const bool commit = startsWithWord(rest, "COMMIT");
        // BEGIN and COMMIT are checked before takeStatement consumes the statement from rest; any
        // other transaction statement is answered as a rollback.
        const std::vector<std::string> words = takeStatement(rest);
        rest = trimmed(rest);
        const bool done = set      ? setOption(stream.out(), words)
                          : begin  ? beginTransaction(stream.out())
                          : commit ? commitTransaction(stream.out())
                                   : rollbackTransaction(stream.out());
        // A failed session statement ends the batch: the helper has written its error, and later
        // statements are not run.
        if (!done) {
            stream.out().done(Token::Done, DoneError, Command::Set, 0, m_state.version);
            return stream.finish();
        }
        stream.out().done(Token::Done, rest.empty() ? DoneFinal : DoneMore, Command::Set, 0, m_state.version);
    }
    if (rest.empty()) {
        // A batch of session statements already has its DONEs; only an empty batch needs this one
        // DONE so the client still gets an answer.
        if (stream.out().size() == 0)
            stream.out().done(Token::Done, DoneFinal, Command::Select, 0, m_state.version);
        return stream.finish();
    }
    // A query of the transaction count is answered here from the database's nesting count: one Int
    // column named as the query names it, one row, a DONE with row count 1.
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

bool Conversation::rpc(const Bytes& payload) {
    const auto call = parseRpc(payload, m_state.version);
    if (!call)
        return refuse("Incorrect or unsupported remote procedure call.");
    std::string text;
    // sp_executesql must carry its statement as a quoted literal first; that text is unquoted and
    // the call's parameters are put into it.
    if (sameName(call->procedure, "sp_executesql")) {
        if (call->parameters.empty() || !call->parameters.front().literal.starts_with('\''))
            return refuse("sp_executesql expects its statement first.");
        text = withParameters(unquoted(call->parameters.front().literal), call->parameters);
    } else {
        // The names go into the command text as they are: only plain names are taken, never
        // text that would read as more of the command.
        if (!isProcedureName(call->procedure))
            return refuse("Incorrect procedure name '" + call->procedure + "'.");
        // Example: a call of Orders with @id = 5 and @note = 'x' becomes "Exec Orders @id=5,
        // @note='x'", which batch then answers like any command text.
        text = "Exec " + call->procedure;
        const char* separator = " ";
        for (const RpcParameter& parameter : call->parameters) {
            // A parameter given by position has no name to write into "@name=value" text, so the
            // call is refused.
            if (parameter.name.empty())
                return refuse("Procedure parameters are taken by name only.");
            if (!isIdentifier(parameter.name, "@"))
                return refuse("Incorrect parameter name '" + parameter.name + "'.");
            text += separator + parameter.name + "=" + parameter.literal;
            separator = ", ";
        }
    }
    // An RPC thus takes the batch's whole path, including implicit transactions and, for
    // sp_executesql, session statements at the front of its text.
    return batch(text);
}

bool Conversation::transactionRequest(const Bytes& payload) {
    ReplyStream stream(m_channel, m_state);
    TdsWriter& out = stream.out();
    const auto request = parseTransactionRequest(payload, m_state.version);
    bool done = false;
    if (!request) {
        // Whatever the request, exactly one DONE closes this answer, and it carries DoneError when
        // any step failed.
        error(out, {RefusalNumber, RefusalSeverity, 1, "Incorrect transaction manager request."}, "");
    } else if (request->kind == TransactionRequest::Begin) {
        done = beginTransaction(out);
    } else if (request->kind == TransactionRequest::Commit || request->kind == TransactionRequest::Rollback) {
        done =
            request->kind == TransactionRequest::Commit ? commitTransaction(out) : rollbackTransaction(out);
        // The next transaction opens only when the commit or rollback succeeded, and its begin
        // change follows theirs in the same answer.
        if (done && request->beginAfter)
            done = beginTransaction(out);
    } else {
        // Save and any unknown kind are refused with no change to the transaction.
        error(out,
              {RefusalNumber, RefusalSeverity, 1, "This transaction manager request is not supported here."},
              "");
    }
    out.done(Token::Done, done ? DoneFinal : DoneError, Command::Select, 0, m_state.version);
    return stream.finish();
}

bool Conversation::refuse(std::string_view text) {
    ReplyStream stream(m_channel, m_state);
    stream.out().error(RefusalNumber, 1, RefusalSeverity, text, m_shared.settings.serverName, "", 1);
    stream.out().done(Token::Done, DoneError, Command::Select, 0, m_state.version);
    return stream.finish();
}

bool Conversation::refuse(const ServerError& failure) {
    ReplyStream stream(m_channel, m_state);
    error(stream.out(), failure, "");
    stream.out().done(Token::Done, DoneError, Command::Select, 0, m_state.version);
    return stream.finish();
}

bool Conversation::transactionRolledBack(int seconds) {
    ReplyStream stream(m_channel, m_state);
    // The rollback comes first, as environment change 10 with the old descriptor, so the client
    // drops its transaction before it reads the error.
    stream.out().envChangeBytes(10, {}, descriptor());
    error(stream.out(),
          {RefusalNumber, RefusalSeverity, 1,
           "The transaction was open longer than " + std::to_string(seconds) +
               " seconds, this server's limit, and was rolled back. The request was not run."},
          "");
    stream.out().done(Token::Done, DoneError, Command::Select, 0, m_state.version);
    return stream.finish();
}

bool Conversation::acknowledgeAttention() {
    ReplyStream stream(m_channel, m_state);
    // Nothing was running, so only the DONE with the attention bit is sent.
    stream.out().done(Token::Done, DoneAttention, Command::Select, 0, m_state.version);
    return stream.finish();
}

// procedure is empty for a plain batch and names the procedure when a call failed.
void Conversation::error(TdsWriter& out, const ServerError& failure, const std::string& procedure) {
    out.error(failure.number, failure.state, failure.severity, failure.text, m_shared.settings.serverName,
              procedure, 1);
}

Bytes Conversation::descriptor() const {
    Bytes bytes;
    // Eight bytes, least significant first: m_transaction 3 gives 03 00 00 00 00 00 00 00.
    for (int shift = 0; shift < 64; shift += 8)
        bytes.push_back(std::uint8_t(m_transaction >> shift));
    return bytes;
}

bool Conversation::beginTransaction(TdsWriter& out) {
    try {
        m_database.beginTransaction();
    } catch (const suitedb::Error& failure) {
        error(out, serverError(failure, "", ""), "");
        return false;
    }
    // Only the outermost BEGIN starts a new transaction: m_transaction advances and the client
    // gets the new descriptor in change 8. A nested BEGIN only raises the database's count.
    if (m_database.transactionCount() == 1) {
        ++m_transaction;
        out.envChangeBytes(8, descriptor(), {});
    }
    return true;
}

bool Conversation::commitTransaction(TdsWriter& out) {
    // With no transaction open, COMMIT fails with SQL Server's error 3902 and never reaches the
    // database.
    if (m_database.transactionCount() == 0) {
        error(out, {3902, 16, 1, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."},
              "");
        return false;
    }
    try {
        m_database.commitTransaction();
    } catch (const suitedb::Error& failure) {
        error(out, serverError(failure, "", ""), "");
        return false;
    }
    // An inner COMMIT only lowers the count; change 9 is sent when the outermost one ends the
    // transaction.
    if (m_database.transactionCount() == 0)
        out.envChangeBytes(9, {}, descriptor());
    return true;
}

bool Conversation::rollbackTransaction(TdsWriter& out) {
    if (m_database.transactionCount() == 0) {
        error(out, {3903, 16, 1, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."},
              "");
        return false;
    }
    // A rollback ends every level at once, so change 10 is written each time, carrying the
    // descriptor of the transaction that ended.
    m_database.rollbackTransaction();
    out.envChangeBytes(10, {}, descriptor());
    return true;
}

bool Conversation::setOption(TdsWriter& out, const std::vector<std::string>& words) {
    // The first word is the option and the last its value: "SET LOCK_TIMEOUT 5000" gives
    // LOCK_TIMEOUT and 5000, and a lone word gives an empty value.
    const std::string option = words.empty() ? std::string() : words.front();
    const std::string value = words.size() > 1 ? words.back() : std::string();
    if (sameName(option, "LANGUAGE")) {
        const std::string language = languageNamed(value);
        if (language.empty()) {
            error(out, {2737, 16, 1, "'" + value + "' is not an official language name."}, "");
            return false;
        }
        // The change is written before m_state.language is updated, so its old value is the
        // previous language; the database is told whether the language is now Spanish.
        out.envChange(2, language, m_state.language);
        out.info(5703, "Changed language setting to " + language + ".", m_shared.settings.serverName);
        m_state.language = language;
        m_database.setSpanish(language == "Spanish");
        return true;
    }
    if (sameName(option, "NOCOUNT")) {
        // Any value other than ON turns NOCOUNT off.
        m_state.noCount = sameName(value, "ON");
        return true;
    }
    if (sameName(option, "LOCK_TIMEOUT")) {
        int milliseconds = -1;
        // from_chars leaves -1 when the value is not a number. Example: 5000 waits 5000 ms, while
        // -1 or a non-number with statementSeconds 30 waits 30000 ms.
        std::from_chars(value.data(), value.data() + value.size(), milliseconds);
        // -1, waiting for ever, is bounded by the statement's time limit instead.
        m_database.setLockWait(milliseconds >= 0 ? milliseconds : m_shared.settings.statementSeconds * 1000);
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
    // Listed options need a value and are otherwise accepted without effect; only
    // IMPLICIT_TRANSACTIONS and ROWCOUNT get further handling below.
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
              {RefusalNumber, RefusalSeverity, 1, "SET " + option + " " + value + " is not supported here."},
              "");
        return false;
    }
    return true;
}

bool Conversation::command(ReplyStream& stream, std::string_view text) {
    TdsWriter& out = stream.out();
    const std::uint32_t version = m_state.version;
    // procedureOf gives the procedure the command calls, or empty for any other command; that
    // decides the shape of the whole answer below.
    const std::string procedure = procedureOf(text);
    const bool isProcedure = !procedure.empty();
    ResultSink sink(stream, version, m_shared.cutOffRows.load(), m_memory);
    // Every call is answered as a procedure that runs a statement before its answer would be:
    // the count of that statement comes first, the classic reason a client that takes the first
    // result for the answer sees no rows.
    bool prologueWritten = false;
    // The prologue runs at most once: before the first metadata, or just before finish writes a
    // held result. prologueWritten is set even under NOCOUNT, so a later call writes nothing.
    const auto prologue = [&] {
        if (isProcedure && !prologueWritten && !m_state.noCount)
            out.done(Token::DoneInProc, DoneMore | DoneCount, Command::Insert, 1, version);
        prologueWritten = true;
    };
    sink.beforeMetadata(prologue);
    std::optional<ServerError> failure;
    bool heard = false;
    {
        // The watch lives only inside this block, so it ends with the statement; heard is read
        // while the watch still exists.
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
                // The command text and procedure name let the error name the word near a syntax
                // error, or the procedure that was not found.
                failure = serverError(refusal, text, procedure);
            }
            heard = watch->heard();
        }
    }
    // A short result is typed and written only now, when it has ended.
    bool hadResult = false;
    // After a failure or an attention, a held result is not written.
    if (!failure && !heard) {
        try {
            prologue();
            hadResult = sink.finish();
        } catch (const AnswerStopped&) {
            // what stopped it is asked of the sink below
        }
    }
    // A gone client gets nothing more. A cut-off answer marks the conversation incomplete and
    // breaks the stream. Only then is an attention answered, by reading the client's Attention
    // message.
    if (sink.clientGone())
        return false;
    if (sink.brokenOff()) {
        m_complete = false;
        stream.breakOff();
        return false;
    }
    if (heard)
        return attention(stream);
    // Running out of memory and a value that does not fit replace any database failure; the misfit
    // is checked last, so it wins when both happen.
    if (sink.outOfMemory())
        failure = ServerError{NoMemoryNumber, 17, 1, std::string(NoMemoryText)};
    if (sink.misfit()) {
        const ValueDoesNotFit& misfit = *sink.misfit();
        failure = ServerError{245, 16, 1,
                              "Conversion failed when converting the nvarchar value '" + misfit.value +
                                  "' to data type " + std::string(typeName(misfit.type)) + "."};
    }
    if (failure) {
        // Error 2812 means no procedure ran, so it is answered as a plain batch error without a
        // procedure name; any other failure of a procedure ends with return status -6 and a
        // DONEPROC.
        error(out, *failure, failure->number == 2812 ? std::string() : procedure);
        if (isProcedure && failure->number != 2812) {
            out.returnStatus(-6);
            out.done(Token::DoneProc, DoneError, Command::Execute, 0, version);
        } else {
            out.done(Token::Done, DoneError, Command::Select, 0, version);
        }
        return stream.finish();
    }
    // Under NOCOUNT the result's DONE lacks the count bit, so its row count is not reported to the
    // client.
    const std::uint16_t count = m_state.noCount ? 0 : DoneCount;
    // Example: a procedure returning 3 rows without NOCOUNT sends DONEINPROC (Insert, 1), metadata
    // and rows, DONEINPROC (DoneMore|DoneCount, 3), RETURNSTATUS 0, then a final DONEPROC. A plain
    // SELECT ends with one final counted DONE.
    if (hadResult)
        out.done(isProcedure ? Token::DoneInProc : Token::Done,
                 std::uint16_t((isProcedure ? DoneMore : DoneFinal) | count), Command::Select, sink.rows(),
                 version);
    else if (!isProcedure)
        out.done(Token::Done, DoneFinal, Command::Select, 0, version);
    if (isProcedure) {
        out.returnStatus(0);
        out.done(Token::DoneProc, DoneFinal, Command::Execute, 0, version);
    }
    return stream.finish();
}

bool Conversation::attention(ReplyStream& stream) {
    // The next message must be the client's Attention; anything else, or none, ends the
    // conversation.
    const auto message = readMessage(m_channel, m_shared.settings.loginMessageLimit);
    if (!message || message->type != PacketType::Attention)
        return false;
    stream.out().done(Token::Done, DoneAttention, Command::Select, 0, m_state.version);
    return stream.finish();
}

} // namespace tds
