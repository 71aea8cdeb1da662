#pragma once

// The bytes of SQL Server's wire protocol (TDS 7.1 to 7.4) that the test server speaks: packets
// and their headers, the pre-login and login messages a client sends, the text of a SQL batch,
// a remote procedure call and its parameters, and TdsWriter, which lays out the tokens of an
// answer. Only what a client of this program meets is here; no bulk load.
//
// Usage: read messages from a Channel with readMessage, decode with parsePreLogin / parseLogin7 /
// batchText / parseRpc, answer by filling a TdsWriter and cutting its bytes into packets with
// packetize.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tds {

using Bytes = std::vector<std::uint8_t>;

enum class PacketType : std::uint8_t {
    SqlBatch = 0x01,
    Rpc = 0x03,
    Reply = 0x04,
    Attention = 0x06,
    TransactionManager = 0x0E,
    Login7 = 0x10,
    PreLogin = 0x12,
};

constexpr std::size_t HeaderSize = 8;
constexpr std::uint8_t StatusEndOfMessage = 0x01;
constexpr std::uint32_t Tds71 = 0x71000001;
constexpr std::uint32_t Tds72 = 0x72090002;
constexpr std::uint32_t Tds73 = 0x730B0003;
constexpr std::uint32_t Tds74 = 0x74000004;

// The version the server answers a client that asks for `requested` (as LOGIN7 carries it): the
// same from 7.1 to 7.4, 7.4 for a newer one; 0 for one older than 7.1, which it does not speak.
std::uint32_t answeredVersion(std::uint32_t requested);

// A connection's bytes: a socket, or TLS over one.
class Channel {
public:
    virtual ~Channel() = default;
    // A new message is about to be read (its time limits start now).
    virtual void awaitMessage() {}
    // Exactly size bytes; false when the peer left, went silent too long or broke the stream.
    virtual bool read(std::uint8_t* data, std::size_t size) = 0;
    // All bytes; false when the peer is gone.
    virtual bool write(const std::uint8_t* data, std::size_t size) = 0;
};

// One whole message: the payload of every packet up to the one marked end of message.
struct Message {
    PacketType type = PacketType::SqlBatch;
    Bytes payload;
    // Read to its end but not kept: there was no room for it (its payload is empty).
    bool dropped = false;
};

// Whether a payload of this many bytes may be held; asked before each packet is kept.
using MessageRoom = std::function<bool(std::size_t bytes)>;

// Reads one message of at most `limit` bytes of payload, telling the channel first that a
// message is awaited. nullopt when the peer closed, sent something that is not a TDS packet, a
// longer message (reading stops at the limit), or took too long. When `room` refuses the bytes,
// the rest of the message is read and dropped.
std::optional<Message> readMessage(Channel& channel, std::size_t limit, const MessageRoom& room = {});

// The payload cut into reply packets of at most packetSize bytes; the last carries end of
// message unless `complete` is false (a message broken off).
Bytes packetize(PacketType type, const Bytes& payload, std::size_t packetSize, bool complete = true);

// The ENCRYPTION option of the pre-login.
enum Encryption : std::uint8_t {
    EncryptOff = 0x00,    // the login only
    EncryptOn = 0x01,     // everything
    EncryptNotSup = 0x02, // nothing
    EncryptReq = 0x03,    // everything, the server insists
};

struct PreLogin {
    std::uint8_t encryption = EncryptNotSup; // what the client asked for
    std::string instance;
};
std::optional<PreLogin> parsePreLogin(const Bytes& payload);
// Answer: our version, the encryption agreed on, no MARS.
Bytes preLoginAnswer(std::uint8_t encryption = EncryptNotSup);

struct Login7 {
    std::uint32_t tdsVersion = 0;
    std::uint32_t packetSize = 0;
    std::string hostName;
    std::string userName;
    std::string password; // decoded
    std::string appName;
    std::string serverName;
    std::string language; // empty: the login's default
    std::string database;
};
std::optional<Login7> parseLogin7(const Bytes& payload);
// The client's scrambling of the password, done or undone (it is its own inverse after the
// byte swap is accounted for); exposed for tests that build login messages.
Bytes scramblePassword(const std::u16string& password);

// The text of a SQL batch as UTF-8, its ALL_HEADERS skipped (TDS 7.2 and later send them).
// nullopt when malformed.
std::optional<std::string> batchText(const Bytes& payload, std::uint32_t version = Tds74);

// The data types of TDS, as a column's metadata and a procedure call's parameter declare them.
// The server writes the nullable ones (INTN, FLTN ...) and the MAX types; it reads every type a client of
// this program sends a parameter as.
enum class TdsType : std::uint8_t {
    Null = 0x1F,
    Image = 0x22,
    Text = 0x23,
    Guid = 0x24,
    IntN = 0x26,
    Int1 = 0x30,
    Bit = 0x32,
    Int2 = 0x34,
    Int4 = 0x38,
    Float4 = 0x3B,
    Float8 = 0x3E,
    NText = 0x63,
    BitN = 0x68,
    DecimalN = 0x6A,
    NumericN = 0x6C,
    FloatN = 0x6D,
    MoneyN = 0x6E,
    DateTimeN = 0x6F,
    Int8 = 0x7F,
    VarBinary = 0xA5,
    VarChar = 0xA7,
    Binary = 0xAD,
    Char = 0xAF,
    NVarChar = 0xE7,
    NChar = 0xEF,
};

// One parameter of a remote procedure call, its value as a command text writes it: a number,
// a quoted text ('' doubled inside), 0x and hexadecimal digits, or NULL.
struct RpcParameter {
    std::string name; // with its '@'; empty when given by position
    std::string literal;
};

// A remote procedure call: a procedure by name, or sp_executesql by its number, and its
// parameters. nullopt when the message is malformed or carries a type the server does not read.
struct RpcCall {
    std::string procedure;
    std::vector<RpcParameter> parameters;
};
std::optional<RpcCall> parseRpc(const Bytes& payload, std::uint32_t version = Tds74);

// A transaction manager request: begin, commit or roll back the session's transaction; a commit
// or rollback may begin the next one at once.
struct TransactionRequest {
    enum Kind : std::uint16_t { Begin = 5, Commit = 7, Rollback = 8, Save = 9 };
    std::uint16_t kind = 0;
    bool beginAfter = false;
};
std::optional<TransactionRequest> parseTransactionRequest(const Bytes& payload,
                                                          std::uint32_t version = Tds74);

std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// Token types of an answer.
enum class Token : std::uint8_t {
    ReturnStatus = 0x79,
    ColMetadata = 0x81,
    Error = 0xAA,
    Info = 0xAB,
    LoginAck = 0xAD,
    Row = 0xD1,
    EnvChange = 0xE3,
    Done = 0xFD,
    DoneProc = 0xFE,
    DoneInProc = 0xFF,
};

enum DoneStatus : std::uint16_t {
    DoneFinal = 0x00,
    DoneMore = 0x01,
    DoneError = 0x02,
    DoneCount = 0x10,
    DoneAttention = 0x20,
};

enum class Command : std::uint16_t {
    Select = 0xC1,
    Insert = 0xC3,
    Execute = 0xE0,
    Set = 0xBE,
};

// The collation the server announces and gives every text column: Latin1_General_CI_AS.
constexpr std::uint8_t Collation[5] = {0x09, 0x04, 0xD0, 0x00, 0x34};

class TdsWriter {
public:
    // The protocol version the tokens are laid out for (the line number of an error or message is
    // four bytes from TDS 7.2 on, two before).
    void setVersion(std::uint32_t version) { m_version = version; }

    void u8(std::uint8_t value) { m_bytes.push_back(value); }
    void type(TdsType value) { u8(std::uint8_t(value)); }
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void u64(std::uint64_t value);
    void bytes(const std::uint8_t* data, std::size_t size);
    // UTF-16LE characters, no length.
    void utf16(std::u16string_view text);
    // B_VARCHAR: a length in characters (one byte) then the characters; longer text is cut.
    void bVarchar(std::string_view utf8);
    // US_VARCHAR: a length in characters (two bytes) then the characters.
    void usVarchar(std::string_view utf8);

    void loginAck(std::string_view programName, std::uint32_t version);
    void envChange(std::uint8_t type, std::string_view newValue, std::string_view oldValue);
    // An environment change whose values are bytes (B_VARBYTE): a transaction's descriptor.
    void envChangeBytes(std::uint8_t type, const Bytes& newValue, const Bytes& oldValue);
    void collationChange();
    void info(std::uint32_t number, std::string_view text, std::string_view server);
    // severity 16 for a refusal, 14 for a refused login
    void error(std::uint32_t number, std::uint8_t state, std::uint8_t severity, std::string_view text,
               std::string_view server, std::string_view procedure, std::uint32_t line);
    // The row count is eight bytes from TDS 7.2 on, four before.
    void done(Token token, std::uint16_t status, Command command, std::uint64_t rows,
              std::uint32_t version = Tds74);
    void returnStatus(std::int32_t value);

    const Bytes& data() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }
    // Removes the first `count` bytes (those already sent), moving the rest to the front: drop
    // all that went out at once, never packet by packet, or a long answer is copied over and over.
    void drop(std::size_t count);
    // Takes back everything written after the first `size` bytes.
    void truncate(std::size_t size) { m_bytes.resize(std::min(size, m_bytes.size())); }
    void clear() { m_bytes.clear(); }

private:
    Bytes m_bytes;
    std::uint32_t m_version = Tds74;
};

} // namespace tds
