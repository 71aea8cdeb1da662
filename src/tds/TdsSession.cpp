/*
 * Carries one client connection from its first packet to its end. open() answers the pre-login,
 * runs the TLS handshake when one is agreed, and answers the login. It then builds a Conversation
 * over the chosen channel. Each later call to serveRequest reads and answers one request through
 * that Conversation. Login counts, the password and the fault switches live in the ServerShared
 * that all sessions share. silentUntil, inTransaction, tellEvicted and serveRequest use the
 * database and Conversation that only an open() that returned true has set up. Transaction time is
 * measured after each request and enforced both here and by the caller's poller.
 */
#include "tds/TdsSession.h"

#include "suitedb/CommandParser.h"
#include "tds/TdsChannels.h"
#include "tds/TdsConversation.h"
#include "tds/TdsErrors.h"
#include "tds/TdsStatements.h"

#include <algorithm>
#include <functional>
#include <thread>

namespace tds {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return suitedb::CommandParser::sameName(a, b);
}

// Where the answer of a request goes when a fault test loses it.
class DiscardChannel final : public Channel {
public:
    // Reads nothing more. Accepts every write, so the Conversation runs as if its answer had
    // reached the client.
    bool read(std::uint8_t*, std::size_t) override { return false; }
    bool write(const std::uint8_t*, std::size_t) override { return true; }
};

// Keeps what is written, for answerBatch.
class MemoryChannel final : public Channel {
public:
    // With no input to read, a conversation over this channel can only answer the batch it was
    // given.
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
    // Client's request against the settings. With no TLS settings, encryption is refused whatever
    // the client asked. A required setting wins over the client, and Off stays Off. Any other ask,
    // such as On, with TLS configured and not required, becomes On.
    if (!settings.tls)
        return EncryptNotSup;
    if (settings.requireEncryption)
        return EncryptReq;
    if (asked == EncryptNotSup)
        return EncryptNotSup;
    return asked == EncryptOff ? EncryptOff : EncryptOn;
}

} // namespace

// A std::thread that cannot start throws std::system_error; startTurn catches it and answers on
// the calling thread instead.
std::thread startThread(std::function<void()> body) {
    return std::thread(std::move(body));
}

// With what "statement" and a failure whose what() is X, this gives "The server could not start a
// thread for this statement: X.".
std::string noThreadText(std::string_view what, const std::exception& failure) {
    return "The server could not start a thread for this " + std::string(what) + ": " + failure.what() + ".";
}

// Runs one batch against the given database with no socket (-1) and captures the whole reply in
// memory. The packet headers are then cut out so only the token stream remains.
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
        // Bytes 2 and 3 of each header hold the packet's total length, big-endian and header
        // included. For example, 0x01 0x08 gives 264, so that packet adds 264 - HeaderSize token
        // bytes. std::min keeps a truncated last packet inside the buffer.
        const std::size_t length = (std::size_t(packets[at + 2]) << 8) | packets[at + 3];
        tokens.insert(tokens.end(), packets.begin() + std::ptrdiff_t(at + HeaderSize),
                      packets.begin() + std::ptrdiff_t(std::min(at + length, packets.size())));
        at += length;
    }
    return tokens;
}

// Builds the whole login answer in m_loginAnswer and returns whether the client was admitted;
// open() sends it either way. The checks run in order: parse, version, server full, credentials,
// database name, database open.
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
    // Version 0 means the client's TDS version is not served; the refusal is then written as 7.1.
    if (version == 0) {
        out.error(18456, 1, 14, "Login failed. This server speaks TDS 7.1 to 7.4.", settings.serverName, "",
                  1);
        return refuse(Tds71);
    }
    // Checked after the version, so the full-server error reaches the client in its own TDS
    // version even when its credentials are right.
    if (!m_fullText.empty()) {
        out.error(ServerFullNumber, 1, 16, m_fullText, settings.serverName, "", 1);
        return refuse(version);
    }
    bool knownLogin = false;
    {
        // Under the shared mutex because setLoginPassword can change the password from another
        // thread.
        std::lock_guard lock(m_shared.mutex);
        knownLogin = login->userName == LoginName && login->password == m_shared.password;
    }
    const bool knownDatabase = login->database.empty() || sameName(login->database, DatabaseName);
    if (!knownLogin || !knownDatabase) {
        // With the right login but an unknown database, both errors go out, 4060 before 18456.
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
        // Each admitted session opens a database connection of its own.
        m_database = suitedb::Database::open(settings.databasePath);
    } catch (const suitedb::Error& failure) {
        out.error(4060, 1, 11, failure.what(), settings.serverName, "", 1);
        return refuse(version);
    }
    m_database->setServed(true);
    m_database->setTimeout(settings.statementSeconds);
    m_database->setLockWait(settings.lockWaitMilliseconds);
    m_state.version = version;
    // A requested packet size outside 512 to 32767 keeps the current size. A request of 8192 is
    // taken; one of 100 is ignored.
    if (login->packetSize >= 512 && login->packetSize <= 32767)
        m_state.packetSize = login->packetSize;
    // The language the login asks for, else the login's default.
    const std::string asked = languageNamed(login->language);
    // Falls back from the login's language to the settings' language, then to us_english when
    // neither names a known one.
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

// The pre-login's answer and, when encryption is agreed on, the TLS handshake (the channel then
// in m_tls); then the message that follows, the login. nullopt when the session ends here.
std::optional<Message> TdsSession::preLogin(const Message& message, std::uint8_t& encryption) {
    const ServerSettings& settings = m_shared.settings;
    const auto prelogin = parsePreLogin(message.payload);
    if (!prelogin)
        return std::nullopt;
    encryption = agreedEncryption(prelogin->encryption, settings);
    const Bytes answer = packetize(PacketType::Reply, preLoginAnswer(encryption), 4096);
    if (!m_plain->write(answer.data(), answer.size()))
        return std::nullopt;
    // A client that will not encrypt hears that the server insists, and nothing more.
    if (encryption == EncryptReq && prelogin->encryption == EncryptNotSup)
        return std::nullopt;
    if (encryption == EncryptNotSup)
        return readMessage(*m_plain, settings.loginMessageLimit);
    // The TLS channel wraps the plain one. A failed handshake ends the session before any login is
    // read.
    m_tls = std::make_unique<TlsChannel>(*m_plain, *settings.tls);
    if (!m_tls->handshake())
        return std::nullopt;
    return readMessage(*m_tls, settings.loginMessageLimit);
}

// The session's memory draws on the server-wide budget held in shared.memory.
TdsSession::TdsSession(SocketHandle socket, ServerShared& shared)
    : m_socket(socket), m_shared(shared),
      m_memory(std::make_unique<SessionMemory>(shared.memory.get(), shared.settings.sessionMemory)),
      m_plain(std::make_unique<SocketChannel>(socket)) {}

TdsSession::~TdsSession() = default;

bool TdsSession::open() {
    const ServerSettings& settings = m_shared.settings;
    // Registered before anything is read, so countLogin and countRequest always have an index to
    // count under.
    m_session = m_shared.addSession();
    m_plain->setLimits({settings.loginSeconds, settings.messageSeconds, settings.writeSeconds,
                        settings.answerBytesPerSecond});
    // Everything up to the login's answer, however its bytes are spread out.
    if (settings.loginSeconds > 0)
        m_plain->setDeadline(Clock::now() + std::chrono::seconds(settings.loginSeconds));
    std::uint8_t encryption = EncryptNotSup;
    auto message = readMessage(*m_plain, settings.loginMessageLimit);
    if (message && message->type == PacketType::PreLogin)
        message = preLogin(*message, encryption);
    else if (settings.requireEncryption)
        return false;
    if (!message || message->type != PacketType::Login7)
        return false;
    const bool admitted = login(*message);
    // Counted whether or not the login was admitted.
    m_shared.countLogin(m_session);
    // Encryption of the login only: the rest travels bare.
    m_channel = m_tls && encryption != EncryptOff ? static_cast<Channel*>(m_tls.get()) : m_plain.get();
    // The negotiated packet size applies only once admitted; a refusal goes out in 4096-byte
    // packets.
    const Bytes packets = packetize(PacketType::Reply, m_loginAnswer, admitted ? m_state.packetSize : 4096);
    if (!m_channel->write(packets.data(), packets.size()) || !admitted)
        return false;
    // Lifted after the login: requests are then bounded by idle limits and per-message times
    // instead.
    m_plain->setDeadline(Clock::time_point::max());
    m_conversation =
        std::make_unique<Conversation>(*m_channel, m_socket, m_shared, *m_database, m_state, m_memory.get());
    return true;
}

TdsSession::Clock::time_point TdsSession::silentUntil(Clock::time_point since) const {
    const ServerSettings& settings = m_shared.settings;
    // A session holding a transaction gets the transaction idle limit. With idleSeconds 300 and no
    // transaction, the result is since + 300 s; 0 or less means no limit.
    const int seconds =
        m_database->transactionCount() > 0 ? settings.transactionIdleSeconds : settings.idleSeconds;
    return seconds > 0 ? since + std::chrono::seconds(seconds) : Clock::time_point::max();
}

bool TdsSession::inTransaction() const {
    return m_database->transactionCount() > 0;
}

void TdsSession::tellEvicted(int silentSeconds) {
    // One second at most to send the notice, so a client that does not read cannot hold up the
    // calling thread.
    m_plain->setDeadline(Clock::now() + std::chrono::seconds(1));
    m_conversation->refuse(ServerError{SessionEndedNumber, 21, 1,
                                       "La sesión se cerró tras " + std::to_string(silentSeconds) +
                                           " segundos sin actividad: el servidor de pruebas estaba lleno y "
                                           "otro cliente necesitaba su lugar. Conéctese de nuevo."});
}

TdsSession::Clock::time_point TdsSession::transactionUntil() const {
    const int seconds = m_shared.settings.transactionSeconds;
    // time_point::max marks "no transaction being timed".
    if (seconds <= 0 || m_transactionBegan == Clock::time_point::max())
        return Clock::time_point::max();
    return m_transactionBegan + std::chrono::seconds(seconds);
}

bool TdsSession::endOverlongTransaction() {
    // Cleared first so the same transaction is not acted on twice. On a failed rollback the caller
    // ends the session.
    m_transactionBegan = Clock::time_point::max();
    if (m_database->transactionCount() == 0)
        return true;
    try {
        m_database->rollbackTransaction();
    } catch (const suitedb::Error&) {
        return false; // closing the connection rolls it back
    }
    // Non-zero makes serveRequest answer the client's next request with the rollback notice
    // instead of running it.
    m_overlongTransaction = m_shared.settings.transactionSeconds;
    return true;
}

// Called after every request that leaves the session going on. The first call that sees a
// transaction stamps its start. Later calls roll it back once transactionSeconds have passed,
// however busy the client is. The throw reaches runTurn's catch, which ends the session.
void TdsSession::watchTransaction() {
    if (m_database->transactionCount() == 0) {
        m_transactionBegan = Clock::time_point::max();
        return;
    }
    if (m_transactionBegan == Clock::time_point::max())
        m_transactionBegan = Clock::now();
    else if (Clock::now() >= transactionUntil() && !endOverlongTransaction())
        throw suitedb::Error("the transaction held too long could not be rolled back");
}

bool TdsSession::roomForMessage(std::size_t bytes) {
    // The payload, and its text in the copies a command makes of it on its way: decoded, without
    // its comments, translated for the database, in the database's statement. Ten times the
    // payload kept 64 batches of 15.9 MiB at once within the server's budget.
    m_messageHold = MemoryHold();
    m_messageHold = m_memory->hold(10 * bytes);
    return bool(m_messageHold);
}

bool TdsSession::serveRequest() {
    const ServerSettings& settings = m_shared.settings;
    // The read waits for the next request no longer than the idle limit, which is shorter or
    // longer depending on whether a transaction is open.
    m_plain->setIdleLimit(m_database->transactionCount() > 0 ? settings.transactionIdleSeconds
                                                             : settings.idleSeconds);
    const auto message = readMessage(*m_channel, settings.messageLimit,
                                     [this](std::size_t bytes) { return roomForMessage(bytes); });
    if (!message)
        return false;
    if (message->type != PacketType::Attention) {
        m_shared.countRequest(m_session);
        // A negative count means off. Set to 2, the next two requests pass and bring it to 0. The
        // third finds 0 and is lost, leaving -1, which no later request matches. Attentions
        // neither count nor spend this.
        if (m_shared.requestsBeforeLostAnswer.load() >= 0 && m_shared.requestsBeforeLostAnswer-- == 0) {
            loseAnswer(*message);
            return false;
        }
    }
    bool goesOn = true;
    if (message->dropped) {
        goesOn = m_conversation->refuse(ServerError{NoMemoryNumber, 17, 1, std::string(NoMemoryText)});
    } else if (m_overlongTransaction > 0 && message->type != PacketType::Attention) {
        // Whatever it asks belonged to the transaction that is no more: it is not run.
        goesOn = m_conversation->transactionRolledBack(m_overlongTransaction);
        m_overlongTransaction = 0;
    } else {
        goesOn = answer(*message);
    }
    // Released once the answer is done, whatever the outcome.
    m_messageHold = MemoryHold();
    if (goesOn)
        watchTransaction();
    return goesOn;
}

// Runs on the calling thread when no thread could be started for a turn. The waiting message is
// read within one second and then answered: an attention with its acknowledgement, anything else
// with the error.
bool TdsSession::refuseRequest(const std::exception& noThread) {
    m_plain->setDeadline(Clock::now() + std::chrono::seconds(1));
    const auto message = readMessage(*m_channel, m_shared.settings.loginMessageLimit);
    m_plain->setDeadline(Clock::time_point::max());
    if (!message)
        return false;
    if (message->type == PacketType::Attention)
        return m_conversation->acknowledgeAttention();
    return m_conversation->refuse(ServerError{NoThreadNumber, 16, 1, noThreadText("statement", noThread)});
}

// The request is run against the database for real, but every byte of its answer is discarded.
// Batch text that cannot be decoded runs nothing.
void TdsSession::loseAnswer(const Message& message) {
    // Done, and its answer lost with the connection.
    DiscardChannel nowhere;
    Conversation lost(nowhere, m_socket, m_shared, *m_database, m_state);
    if (message.type == PacketType::SqlBatch)
        if (const auto text = batchText(message.payload, m_state.version))
            lost.batch(*text);
    if (message.type == PacketType::Rpc)
        lost.rpc(message.payload);
}

bool TdsSession::answer(const Message& message) {
    Conversation& conversation = *m_conversation;
    switch (message.type) {
    case PacketType::SqlBatch: {
        const auto text = batchText(message.payload, m_state.version);
        if (!text)
            return conversation.refuse("Incorrect batch.");
        // When stalling or holding, the request is taken and left unanswered, with true so the
        // session stays.
        return m_shared.stallBatches.load() || m_shared.holdBatches.load() || conversation.batch(*text);
    }
    case PacketType::Rpc:
        return m_shared.stallBatches.load() || m_shared.holdBatches.load() ||
               conversation.rpc(message.payload);
    case PacketType::TransactionManager:
        return conversation.transactionRequest(message.payload);
    case PacketType::Attention:
        // Stalling ignores a cancel as well; holding acknowledges it, as a server still at work
        // would.
        return m_shared.stallBatches.load() || conversation.acknowledgeAttention();
    default:
        return conversation.refuse("This server answers SQL batches only.");
    }
}

} // namespace tds
