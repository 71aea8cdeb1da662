#include "tds/TdsSession.h"

#include "suitedb/CommandParser.h"
#include "tds/TdsTypes.h"

#include <algorithm>
#include <cctype>

namespace tds {

namespace {

constexpr std::uint32_t RefusalNumber = 50000; // what RAISERROR with a message text reports
constexpr std::uint8_t RefusalSeverity = 16;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool startsWithWord(std::string_view text, std::string_view word) {
    return text.size() > word.size() && suitedb::CommandParser::sameName(text.substr(0, word.size()), word) &&
           std::isspace(static_cast<unsigned char>(text[word.size()]));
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

} // namespace

Bytes TdsSession::answerBatch(ServerShared& shared, const std::string& batch, bool* complete) {
    *complete = true;
    TdsWriter out;
    const std::string_view text = trimmed(batch);
    // Session settings a driver sends on its own (SET TEXTSIZE, SET ANSI_NULLS ...) change
    // nothing here.
    if (text.empty() || startsWithWord(text, "SET")) {
        out.done(Token::Done, DoneFinal, Command::Set, 0);
        return out.data();
    }
    const std::string procedure = procedureOf(text);
    const bool isProcedure = !procedure.empty();
    suitedb::Result result;
    try {
        std::lock_guard lock(shared.mutex);
        result = shared.database->execute(text);
    } catch (const suitedb::Error& refusal) {
        out.error(RefusalNumber, 1, RefusalSeverity, refusal.what(), shared.serverName, procedure, 1);
        if (isProcedure) {
            out.returnStatus(-6);
            out.done(Token::DoneProc, DoneError, Command::Execute, 0);
        } else {
            out.done(Token::Done, DoneError, Command::Select, 0);
        }
        return out.data();
    }
    // Every call is answered as a procedure that runs a statement before its answer would be:
    // the count of that statement comes first, the classic reason a client that takes the first
    // result for the answer sees no rows.
    if (isProcedure)
        out.done(Token::DoneInProc, DoneMore | DoneCount, Command::Insert, 1);
    if (!result.columns.empty()) {
        const std::vector<SqlType> types = columnTypes(result);
        writeColumnMetadata(out, result.columns, types);
        const int cutOff = shared.cutOffRows.load();
        std::size_t sent = 0;
        for (const auto& row : result.rows) {
            if (cutOff > 0 && sent == std::size_t(cutOff)) {
                *complete = false;
                return out.data();
            }
            writeRow(out, row, types);
            ++sent;
        }
        out.done(isProcedure ? Token::DoneInProc : Token::Done,
                 (isProcedure ? DoneMore : DoneFinal) | DoneCount, Command::Select, result.rows.size());
    } else if (!isProcedure) {
        out.done(Token::Done, DoneFinal, Command::Select, 0);
    }
    if (isProcedure) {
        out.returnStatus(0);
        out.done(Token::DoneProc, DoneFinal, Command::Execute, 0);
    }
    return out.data();
}

bool TdsSession::send(const Bytes& payload, bool complete) {
    const Bytes packets = packetize(PacketType::Reply, payload, m_packetSize, complete);
    return writeAll(m_socket, packets.data(), packets.size());
}

bool TdsSession::login(const Message& message) {
    const auto login = parseLogin7(message.payload);
    TdsWriter out;
    if (!login) {
        out.error(18456, 1, 14, "Login failed.", m_shared.serverName, "", 1);
        out.done(Token::Done, DoneError, Command::Select, 0);
        send(out.data());
        return false;
    }
    bool knownLogin = false;
    {
        std::lock_guard lock(m_shared.mutex);
        knownLogin = login->userName == LoginName && login->password == m_shared.password;
    }
    const bool knownDatabase =
        login->database.empty() || suitedb::CommandParser::sameName(login->database, DatabaseName);
    if (!knownLogin || !knownDatabase) {
        if (knownLogin)
            out.error(4060, 1, 11,
                      "Cannot open database \"" + login->database +
                          "\" requested by the login. The login failed.",
                      m_shared.serverName, "", 1);
        out.error(18456, 1, 14, "Login failed for user '" + login->userName + "'.", m_shared.serverName, "",
                  1);
        out.done(Token::Done, DoneError, Command::Select, 0);
        send(out.data());
        return false;
    }
    if (login->packetSize >= 512 && login->packetSize <= 32767)
        m_packetSize = login->packetSize;
    out.envChange(1, DatabaseName, "master");
    out.info(5701, "Changed database context to '" + std::string(DatabaseName) + "'.", m_shared.serverName);
    out.collationChange();
    out.envChange(2, "us_english", "");
    out.info(5703, "Changed language setting to us_english.", m_shared.serverName);
    out.loginAck("Microsoft SQL Server");
    const std::string packetSize = std::to_string(m_packetSize);
    out.envChange(4, packetSize, packetSize);
    out.done(Token::Done, DoneFinal, Command::Select, 0);
    return send(out.data());
}

void TdsSession::run() {
    auto message = readMessage(m_socket);
    if (message && message->type == PacketType::PreLogin) {
        if (!parsePreLogin(message->payload) || !send(preLoginAnswer()))
            return;
        message = readMessage(m_socket);
    }
    if (!message || message->type != PacketType::Login7 || !login(*message))
        return;
    while ((message = readMessage(m_socket))) {
        TdsWriter out;
        switch (message->type) {
        case PacketType::SqlBatch: {
            const auto text = batchText(message->payload);
            if (!text) {
                out.error(RefusalNumber, 1, RefusalSeverity, "Incorrect batch.", m_shared.serverName, "", 1);
                out.done(Token::Done, DoneError, Command::Select, 0);
                break;
            }
            if (m_shared.stallBatches.load())
                continue;
            bool complete = true;
            const Bytes answer = answerBatch(m_shared, *text, &complete);
            if (!send(answer, complete) || !complete)
                return;
            continue;
        }
        case PacketType::Attention:
            out.done(Token::Done, DoneAttention, Command::Select, 0);
            break;
        default:
            out.error(RefusalNumber, 1, RefusalSeverity, "This server answers SQL batches only.",
                      m_shared.serverName, "", 1);
            out.done(Token::Done, DoneError, Command::Select, 0);
            break;
        }
        if (!send(out.data()))
            return;
    }
}

} // namespace tds
