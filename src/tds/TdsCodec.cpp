/*
 * Encodes and decodes the TDS wire format. readMessage joins packets from a Channel into one
 * message, and packetize splits an outgoing payload into packets. The parsers for pre-login,
 * LOGIN7, SQL batch and transaction requests check each offset and length against the payload
 * before reading, and return nothing when a field lies outside it. TdsWriter accumulates
 * little-endian bytes, and its token writers build each body in a separate writer so the body's
 * length can be written before it. Text travels as UTF-16LE and is converted to and from UTF-8
 * here.
 */
#include "tds/TdsCodec.h"

#include "tds/TdsBytes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tds {

namespace {

// A LOGIN7 field: offset and length in characters, from the start of the message.
std::optional<std::u16string> loginField(const Bytes& payload, std::size_t slot) {
    // The slot holds two 16-bit values, the offset and then the length in characters. Example:
    // offset 94 with 5 characters needs bytes 94 to 103, so a payload shorter than 104 bytes
    // fails.
    const std::size_t offset = le16(payload, slot);
    const std::size_t characters = le16(payload, slot + 2);
    if (offset + 2 * characters > payload.size())
        return std::nullopt;
    return utf16At(payload, offset, characters);
}

} // namespace

std::uint32_t answeredVersion(std::uint32_t requested) {
    // The version's bytes are read big-endian: 0x71..., 0x72..., growing.
    const auto major = [](std::uint32_t v) { return v >> 24; };
    // Only the top byte is compared. A request below 7.1 gets 0, and a top byte above every known
    // one gets 7.4.
    if (major(requested) < major(Tds71))
        return 0;
    // A request in the 7.3 family is echoed whole, keeping its lower bytes; the other known
    // families answer with their constant.
    for (const std::uint32_t known : {Tds71, Tds72, Tds73, Tds74})
        if (major(requested) == major(known))
            return major(known) == major(Tds73) ? requested : known;
    return Tds74;
}

// awaitMessage comes first so that the channel's idle clock covers the wait for the first packet.
std::optional<Message> readMessage(Channel& channel, std::size_t limit, const MessageRoom& room) {
    channel.awaitMessage();
    Message message;
    std::size_t received = 0;
    for (;;) {
        std::uint8_t header[HeaderSize];
        if (!channel.read(header, HeaderSize))
            return std::nullopt;
        const std::size_t length = (std::size_t(header[2]) << 8) | header[3];
        // A length smaller than the header is malformed. The comparison is written as a
        // subtraction so it cannot overflow: with a limit of 4096 and 4000 bytes received, a
        // packet carrying more than 96 bytes ends the read.
        if (length < HeaderSize || length - HeaderSize > limit - received)
            return std::nullopt;
        // Every packet of one message must have the same type.
        if (received > 0 && PacketType(header[0]) != message.type)
            return std::nullopt;
        message.type = PacketType(header[0]);
        received += length - HeaderSize;
        // room is asked after each packet with the running total. Once it refuses, the payload is
        // discarded, but the remaining packets are still read, so the stream stays in step for the
        // next message.
        if (!message.dropped && room && !room(received)) {
            message.dropped = true;
            message.payload = Bytes();
        }
        // A dropped message's packets pass through one packet's room.
        const std::size_t start = message.dropped ? 0 : message.payload.size();
        message.payload.resize(start + length - HeaderSize);
        if (!channel.read(message.payload.data() + start, length - HeaderSize))
            return std::nullopt;
        // The end-of-message bit finishes the message; a dropped message is returned with dropped
        // set and an empty payload.
        if (header[1] & StatusEndOfMessage) {
            if (message.dropped)
                message.payload.clear();
            return message;
        }
    }
}

Bytes packetize(PacketType type, const Bytes& payload, std::size_t packetSize, bool complete) {
    // Packet sizes under 512 are raised to 512, so room is never zero. The do-while emits at least
    // one packet, even for an empty payload. Example: a size of 4096 and 10000 bytes gives chunks
    // of 4088, 4088 and 1824 with ids 1, 2 and 3. Only the last packet carries end-of-message, and
    // only when `complete` is set.
    const std::size_t room = std::max<std::size_t>(packetSize, 512) - HeaderSize;
    Bytes out;
    out.reserve(payload.size() + (payload.size() / room + 1) * HeaderSize);
    std::size_t at = 0;
    std::uint8_t packetId = 1;
    do {
        const std::size_t chunk = std::min(room, payload.size() - at);
        const bool last = at + chunk == payload.size();
        const std::size_t length = chunk + HeaderSize;
        out.push_back(std::uint8_t(type));
        out.push_back(last && complete ? StatusEndOfMessage : 0);
        out.push_back(std::uint8_t(length >> 8));
        out.push_back(std::uint8_t(length));
        out.push_back(0); // SPID
        out.push_back(0);
        out.push_back(packetId++);
        out.push_back(0); // window
        out.insert(out.end(), payload.begin() + std::ptrdiff_t(at),
                   payload.begin() + std::ptrdiff_t(at + chunk));
        at += chunk;
    } while (at < payload.size());
    return out;
}

// The option table is a run of 5-byte entries (a token, then a big-endian offset and a big-endian
// length, offsets counted from the payload start), ended by 0xFF. A missing terminator or any
// entry out of range rejects the whole pre-login.
std::optional<PreLogin> parsePreLogin(const Bytes& payload) {
    PreLogin result;
    std::size_t at = 0;
    for (;;) {
        if (at >= payload.size())
            return std::nullopt;
        const std::uint8_t option = payload[at];
        if (option == 0xFF)
            return result;
        if (at + 5 > payload.size())
            return std::nullopt;
        const std::size_t offset = (std::size_t(payload[at + 1]) << 8) | payload[at + 2];
        const std::size_t length = (std::size_t(payload[at + 3]) << 8) | payload[at + 4];
        if (offset + length > payload.size())
            return std::nullopt;
        // Only encryption (0x01) and instance (0x02) are kept, and the instance name stops at its
        // first zero byte.
        if (option == 0x01 && length >= 1)
            result.encryption = payload[offset];
        if (option == 0x02 && length >= 1)
            result.instance.assign(payload.begin() + std::ptrdiff_t(offset),
                                   std::find(payload.begin() + std::ptrdiff_t(offset),
                                             payload.begin() + std::ptrdiff_t(offset + length), 0));
        at += 5;
    }
}

Bytes preLoginAnswer(std::uint8_t encryption) {
    // VERSION (6 bytes), ENCRYPTION (1), INSTOPT (1), THREADID (0), MARS (1), terminator.
    struct Option {
        std::uint8_t token;
        Bytes value;
    };
    const Option options[] = {
        {0x00, {16, 0, 0x10, 0x00, 0, 0}}, // 16.0.4096
        {0x01, {encryption}},
        {0x02, {0x00}},
        {0x03, {}},
        {0x04, {0x00}},
    };
    Bytes out;
    // Values start after the table: five 5-byte entries plus the terminator put VERSION at 26.
    // ENCRYPTION then sits at 32, INSTOPT at 33, and THREADID (empty) and MARS both at 34.
    std::size_t offset = std::size(options) * 5 + 1;
    for (const Option& option : options) {
        out.push_back(option.token);
        out.push_back(std::uint8_t(offset >> 8));
        out.push_back(std::uint8_t(offset));
        out.push_back(std::uint8_t(option.value.size() >> 8));
        out.push_back(std::uint8_t(option.value.size()));
        offset += option.value.size();
    }
    out.push_back(0xFF);
    for (const Option& option : options)
        out.insert(out.end(), option.value.begin(), option.value.end());
    return out;
}

// Each UTF-16LE byte has its nibbles swapped and is then XORed with 0xA5, so 'A' (0x0041) becomes
// 0xB1 0xA5.
Bytes scramblePassword(const std::u16string& password) {
    Bytes out;
    for (const char16_t c : password)
        for (const std::uint8_t b : {std::uint8_t(c & 0xFF), std::uint8_t(c >> 8)})
            out.push_back(std::uint8_t(((b << 4) | (b >> 4)) ^ 0xA5));
    return out;
}

// The first four bytes must hold the message's own length and must equal the payload size. Each
// text field is read through loginField, and any field that falls outside the payload rejects the
// login.
std::optional<Login7> parseLogin7(const Bytes& payload) {
    // The fixed part of TDS 7.1 ends with the offsets up to ibAtchDBFile at 82; later versions
    // add more after it, which is not read.
    if (payload.size() < 86 || le32(payload, 0) != payload.size())
        return std::nullopt;
    Login7 login;
    login.tdsVersion = le32(payload, 4);
    login.packetSize = le32(payload, 8);
    const auto host = loginField(payload, 36);
    const auto user = loginField(payload, 40);
    const auto app = loginField(payload, 48);
    const auto server = loginField(payload, 52);
    const auto language = loginField(payload, 64);
    const auto database = loginField(payload, 68);
    if (!host || !user || !app || !server || !language || !database)
        return std::nullopt;
    const std::size_t passwordAt = le16(payload, 44);
    const std::size_t passwordLength = le16(payload, 46);
    if (passwordAt + 2 * passwordLength > payload.size())
        return std::nullopt;
    std::u16string password;
    // This undoes scramblePassword in reverse order, XOR first and then the nibble swap, so 0xB1
    // 0xA5 gives back 'A'.
    for (std::size_t i = 0; i < passwordLength; ++i) {
        std::uint8_t pair[2];
        for (std::size_t j = 0; j < 2; ++j) {
            const std::uint8_t b = payload[passwordAt + 2 * i + j] ^ 0xA5;
            pair[j] = std::uint8_t((b << 4) | (b >> 4));
        }
        password.push_back(char16_t(pair[0] | (pair[1] << 8)));
    }
    login.hostName = toUtf8(*host);
    login.userName = toUtf8(*user);
    login.password = toUtf8(password);
    login.appName = toUtf8(*app);
    login.serverName = toUtf8(*server);
    login.language = toUtf8(*language);
    login.database = toUtf8(*database);
    return login;
}

std::optional<std::string> batchText(const Bytes& payload, std::uint32_t version) {
    const auto start = requestStart(payload, version);
    // After the headers the rest must be UTF-16LE text; an odd byte count cannot form whole code
    // units, so the batch is refused.
    if (!start || (payload.size() - *start) % 2 != 0)
        return std::nullopt;
    return toUtf8(utf16At(payload, *start, (payload.size() - *start) / 2));
}

// Each kind's fields are checked only far enough to confirm they fit. Only the kind, and for
// commit and rollback the begin-after flag, are kept. Kinds not listed are returned with nothing
// after the kind checked.
std::optional<TransactionRequest> parseTransactionRequest(const Bytes& payload, std::uint32_t version) {
    const auto start = requestStart(payload, version);
    if (!start)
        return std::nullopt;
    std::size_t at = *start;
    if (at + 2 > payload.size())
        return std::nullopt;
    TransactionRequest request;
    request.kind = le16(payload, at);
    at += 2;
    // A name: its length in characters, then the characters.
    const auto skipName = [&payload, &at] {
        if (at >= payload.size())
            return false;
        // A name of n characters takes 1 + 2n bytes, so a length byte of 3 moves `at` on by 7. The
        // move fails when the name runs past the end.
        at += 1 + 2 * std::size_t(payload[at]);
        return at <= payload.size();
    };
    switch (request.kind) {
    case TransactionRequest::Begin:
        if (at >= payload.size()) // the isolation level
            return std::nullopt;
        ++at;
        if (!skipName())
            return std::nullopt;
        return request;
    case TransactionRequest::Commit:
    case TransactionRequest::Rollback:
        if (!skipName() || at >= payload.size())
            return std::nullopt;
        request.beginAfter = (payload[at] & 0x01) != 0;
        return request;
    case TransactionRequest::Save:
        if (!skipName())
            return std::nullopt;
        return request;
    default:
        return request;
    }
}

// A bad lead byte, a truncated sequence or a non-continuation byte yields U+FFFD. Decoding then
// resumes at the byte that broke the sequence, so the characters after an error are still decoded.
std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = std::uint8_t(utf8[i]);
        char32_t code = 0xFFFD;
        std::size_t length = 1;
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
        }
        if (length > 1) {
            if (i + length > utf8.size()) {
                length = 1;
            } else {
                // The lead byte keeps its low 7-minus-length bits: for the 3-byte lead 0xE2, 0x7F
                // >> 3 is 0x0F, which keeps 0x2.
                code = c & (0x7F >> length);
                for (std::size_t j = 1; j < length; ++j) {
                    const auto next = std::uint8_t(utf8[i + j]);
                    if ((next & 0xC0) != 0x80) {
                        code = 0xFFFD;
                        length = j;
                        break;
                    }
                    code = (code << 6) | (next & 0x3F);
                }
            }
        }
        i += length;
        // Code points above U+FFFF become a surrogate pair: U+1F600 gives 0xD83D 0xDE00.
        if (code >= 0x10000 && code <= 0x10FFFF) {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            // Four-byte leads can encode values up to 0x1FFFFF; anything above 0x10FFFF becomes
            // U+FFFD.
            out.push_back(code > 0x10FFFF ? char16_t(0xFFFD) : char16_t(code));
        }
    }
    return out;
}

// A high surrogate followed by a low one joins into one code point, and a lone surrogate of either
// kind becomes U+FFFD, so no surrogate code point is ever written out.
std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t code = utf16[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] < 0xE000) {
            // Example: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            out.push_back(char(0xC0 | (code >> 6)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// TdsWriter

void TdsWriter::u16(std::uint16_t value) {
    // Every TdsWriter integer is written little-endian.
    m_bytes.push_back(std::uint8_t(value));
    m_bytes.push_back(std::uint8_t(value >> 8));
}

void TdsWriter::u32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        m_bytes.push_back(std::uint8_t(value >> shift));
}

void TdsWriter::u64(std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8)
        m_bytes.push_back(std::uint8_t(value >> shift));
}

void TdsWriter::bytes(const std::uint8_t* data, std::size_t size) {
    m_bytes.insert(m_bytes.end(), data, data + size);
}

void TdsWriter::utf16(std::u16string_view text) {
    for (const char16_t c : text)
        u16(std::uint16_t(c));
}

// The text is written as a one-byte count of UTF-16 code units followed by the units, and is cut
// at 255 units.
void TdsWriter::bVarchar(std::string_view utf8) {
    const std::u16string text = toUtf16(utf8).substr(0, 255);
    u8(std::uint8_t(text.size()));
    utf16(text);
}

// The same layout as bVarchar, but with a 16-bit count and a cut at 65535 units.
void TdsWriter::usVarchar(std::string_view utf8) {
    const std::u16string text = toUtf16(utf8).substr(0, 65535);
    u16(std::uint16_t(text.size()));
    utf16(text);
}

// Removes bytes from the front of the buffer; a count larger than the buffer empties it.
void TdsWriter::drop(std::size_t count) {
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + std::ptrdiff_t(std::min(count, m_bytes.size())));
}

// The version is written high byte first, unlike the other integers, matching the big-endian order
// answeredVersion reads.
void TdsWriter::loginAck(std::string_view programName, std::uint32_t version) {
    TdsWriter body;
    body.u8(1); // T-SQL
    for (const int shift : {24, 16, 8, 0})
        body.u8(std::uint8_t(version >> shift));
    body.bVarchar(programName);
    for (const std::uint8_t b : {16, 0, 0x10, 0x00})
        body.u8(b);
    u8(std::uint8_t(Token::LoginAck));
    u16(std::uint16_t(body.size()));
    bytes(body.data().data(), body.size());
}

// The token's length counts the type byte and both length-prefixed values.
void TdsWriter::envChange(std::uint8_t type, std::string_view newValue, std::string_view oldValue) {
    TdsWriter body;
    body.u8(type);
    body.bVarchar(newValue);
    body.bVarchar(oldValue);
    u8(std::uint8_t(Token::EnvChange));
    u16(std::uint16_t(body.size()));
    bytes(body.data().data(), body.size());
}

// Each raw value gets a one-byte length, so the body is 3 bytes (the type and two lengths) plus
// both values.
void TdsWriter::envChangeBytes(std::uint8_t type, const Bytes& newValue, const Bytes& oldValue) {
    u8(std::uint8_t(Token::EnvChange));
    u16(std::uint16_t(3 + newValue.size() + oldValue.size()));
    u8(type);
    u8(std::uint8_t(newValue.size()));
    bytes(newValue.data(), newValue.size());
    u8(std::uint8_t(oldValue.size()));
    bytes(oldValue.data(), oldValue.size());
}

// The old value is empty, so the length is the type byte, the collation's length byte, the
// collation and one zero length byte.
void TdsWriter::collationChange() {
    u8(std::uint8_t(Token::EnvChange));
    u16(1 + 1 + sizeof Collation + 1);
    u8(7);
    u8(sizeof Collation);
    bytes(Collation, sizeof Collation);
    u8(0);
}

// State 1 and class 0 come before the text, and the procedure name is empty. The line number is 32
// bits from TDS 7.2 on (following m_version) and 16 bits before that.
void TdsWriter::info(std::uint32_t number, std::string_view text, std::string_view server) {
    TdsWriter body;
    body.u32(number);
    body.u8(1);
    body.u8(0);
    body.usVarchar(text);
    body.bVarchar(server);
    body.bVarchar("");
    if (m_version >= Tds72)
        body.u32(1);
    else
        body.u16(1);
    u8(std::uint8_t(Token::Info));
    u16(std::uint16_t(body.size()));
    bytes(body.data().data(), body.size());
}

// The layout is the same as info's, with the caller's state, severity, procedure and line; the
// line is truncated to 16 bits before TDS 7.2.
void TdsWriter::error(std::uint32_t number, std::uint8_t state, std::uint8_t severity, std::string_view text,
                      std::string_view server, std::string_view procedure, std::uint32_t line) {
    TdsWriter body;
    body.u32(number);
    body.u8(state);
    body.u8(severity);
    // The server's messages stop at 2,047 characters.
    const std::u16string message = toUtf16(text).substr(0, 2047);
    body.u16(std::uint16_t(message.size()));
    body.utf16(message);
    body.bVarchar(server);
    body.bVarchar(procedure);
    if (m_version >= Tds72)
        body.u32(line);
    else
        body.u16(std::uint16_t(line));
    u8(std::uint8_t(Token::Error));
    u16(std::uint16_t(body.size()));
    bytes(body.data().data(), body.size());
}

void TdsWriter::done(Token token, std::uint16_t status, Command command, std::uint64_t rows,
                     std::uint32_t version) {
    u8(std::uint8_t(token));
    u16(status);
    u16(std::uint16_t(command));
    if (version >= Tds72)
        u64(rows);
    else
        u32(std::uint32_t(rows));
}

// The signed value is written as its two's-complement bits.
void TdsWriter::returnStatus(std::int32_t value) {
    u8(std::uint8_t(Token::ReturnStatus));
    u32(std::uint32_t(value));
}

} // namespace tds
