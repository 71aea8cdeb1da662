#include "tds/TdsCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace tds {

namespace {

std::uint16_t le16(const Bytes& bytes, std::size_t at) {
    return std::uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t le32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8) |
           (std::uint32_t(bytes[at + 2]) << 16) | (std::uint32_t(bytes[at + 3]) << 24);
}

std::u16string utf16At(const Bytes& bytes, std::size_t at, std::size_t characters) {
    std::u16string text;
    text.reserve(characters);
    for (std::size_t i = 0; i < characters; ++i)
        text.push_back(char16_t(le16(bytes, at + 2 * i)));
    return text;
}

// A LOGIN7 field: offset and length in characters, from the start of the message.
std::optional<std::u16string> loginField(const Bytes& payload, std::size_t slot) {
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
    if (major(requested) < major(Tds71))
        return 0;
    for (const std::uint32_t known : {Tds71, Tds72, Tds73, Tds74})
        if (major(requested) == major(known))
            return major(known) == major(Tds73) ? requested : known;
    return Tds74;
}

std::optional<Message> readMessage(Channel& channel, std::size_t limit) {
    channel.awaitMessage();
    Message message;
    for (;;) {
        std::uint8_t header[HeaderSize];
        if (!channel.read(header, HeaderSize))
            return std::nullopt;
        const std::size_t length = (std::size_t(header[2]) << 8) | header[3];
        if (length < HeaderSize || length - HeaderSize > limit - message.payload.size())
            return std::nullopt;
        if (!message.payload.empty() && PacketType(header[0]) != message.type)
            return std::nullopt;
        message.type = PacketType(header[0]);
        const std::size_t start = message.payload.size();
        message.payload.resize(start + length - HeaderSize);
        if (!channel.read(message.payload.data() + start, length - HeaderSize))
            return std::nullopt;
        if (header[1] & StatusEndOfMessage)
            return message;
    }
}

Bytes packetize(PacketType type, const Bytes& payload, std::size_t packetSize, bool complete) {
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

Bytes scramblePassword(const std::u16string& password) {
    Bytes out;
    for (const char16_t c : password)
        for (const std::uint8_t b : {std::uint8_t(c & 0xFF), std::uint8_t(c >> 8)})
            out.push_back(std::uint8_t(((b << 4) | (b >> 4)) ^ 0xA5));
    return out;
}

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

namespace {

// From TDS 7.2 a request opens with its headers (a total length, then the headers); where the
// request itself starts, or nothing when the headers do not fit the message.
std::optional<std::size_t> requestStart(const Bytes& payload, std::uint32_t version) {
    if (version < Tds72)
        return 0;
    if (payload.size() < 4)
        return std::nullopt;
    const std::size_t at = le32(payload, 0);
    if (at < 4 || at > payload.size())
        return std::nullopt;
    return at;
}

} // namespace

std::optional<std::string> batchText(const Bytes& payload, std::uint32_t version) {
    const auto start = requestStart(payload, version);
    if (!start || (payload.size() - *start) % 2 != 0)
        return std::nullopt;
    return toUtf8(utf16At(payload, *start, (payload.size() - *start) / 2));
}

namespace {

// Reads an RPC message front to back; every read is checked against the end.
class RpcReader {
public:
    RpcReader(const Bytes& payload, std::size_t at) : m_bytes(payload), m_at(at) {}
    bool atEnd() const { return m_at >= m_bytes.size(); }
    bool has(std::size_t count) const { return count <= m_bytes.size() - std::min(m_at, m_bytes.size()); }
    std::uint8_t u8() { return m_bytes[m_at++]; }
    std::uint16_t u16() {
        const std::uint16_t value = le16(m_bytes, m_at);
        m_at += 2;
        return value;
    }
    std::uint32_t u32() {
        const std::uint32_t value = le32(m_bytes, m_at);
        m_at += 4;
        return value;
    }
    std::uint64_t unsignedOf(std::size_t size) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= std::uint64_t(m_bytes[m_at + i]) << (8 * i);
        m_at += size;
        return value;
    }
    Bytes take(std::size_t count) {
        Bytes out(m_bytes.begin() + std::ptrdiff_t(m_at), m_bytes.begin() + std::ptrdiff_t(m_at + count));
        m_at += count;
        return out;
    }
    void skip(std::size_t count) { m_at += count; }
    // A PLP value: its chunks joined; nullopt for NULL, false in `ok` when malformed.
    std::optional<Bytes> plp(bool& ok) {
        ok = has(8);
        if (!ok)
            return std::nullopt;
        const std::uint64_t total = unsignedOf(8);
        if (total == ~std::uint64_t(0))
            return std::nullopt;
        Bytes value;
        for (;;) {
            if (!has(4)) {
                ok = false;
                return std::nullopt;
            }
            const std::uint32_t chunk = u32();
            if (chunk == 0)
                return value;
            if (!has(chunk)) {
                ok = false;
                return std::nullopt;
            }
            const Bytes part = take(chunk);
            value.insert(value.end(), part.begin(), part.end());
        }
    }

private:
    const Bytes& m_bytes;
    std::size_t m_at;
};

std::string quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        out.push_back(c);
        if (c == '\'')
            out.push_back('\'');
    }
    out.push_back('\'');
    return out;
}

std::string textLiteral(const Bytes& bytes, bool unicode) {
    if (unicode) {
        std::u16string text;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
        return quoted(toUtf8(text));
    }
    std::u16string latin1(bytes.begin(), bytes.end()); // the server's collation is Latin-1
    return quoted(toUtf8(latin1));
}

std::string hexLiteral(const Bytes& bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out = "0x";
    for (const std::uint8_t b : bytes) {
        out.push_back(Digits[b >> 4]);
        out.push_back(Digits[b & 0x0F]);
    }
    return out;
}

std::string signedLiteral(std::uint64_t raw, std::size_t size) {
    if (size < 8 && (raw >> (8 * size - 1)) != 0)
        raw |= ~std::uint64_t(0) << (8 * size);
    return std::to_string(std::int64_t(raw));
}

std::string floatLiteral(std::uint64_t raw, std::size_t size) {
    double value = 0;
    if (size == 4) {
        float single = 0;
        const auto bits = std::uint32_t(raw);
        std::memcpy(&single, &bits, sizeof single);
        value = single;
    } else {
        std::memcpy(&value, &raw, sizeof value);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string decimalLiteral(const Bytes& value, std::uint8_t scale) {
    // Sign, then the magnitude little-endian, turned into decimal digits byte by byte.
    std::string digits = "0";
    for (std::size_t i = value.size(); i > 1; --i) {
        int carry = value[i - 1];
        for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
            const int next = (*digit - '0') * 256 + carry;
            *digit = char('0' + next % 10);
            carry = next / 10;
        }
        for (; carry > 0; carry /= 10)
            digits.insert(digits.begin(), char('0' + carry % 10));
    }
    if (scale > 0) {
        if (digits.size() <= scale)
            digits.insert(0, scale + 1 - digits.size(), '0');
        digits.insert(digits.size() - scale, ".");
    }
    return (value[0] == 0 ? "-" : "") + digits;
}

// 'yyyy-mm-dd hh:mm:ss.mmm' of DATETIME's days since 1900 and three-hundredths of a second.
std::string dateTimeLiteral(std::int32_t days, std::uint32_t ticks) {
    // Howard Hinnant's civil-from-days, from 1900-01-01 (25,567 days before 1970-01-01).
    const std::int64_t z = std::int64_t(days) - 25567 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = std::int64_t(yoe) + era * 400 + (month <= 2);
    const std::uint64_t ms = (std::uint64_t(ticks) * 1000 + 150) / 300;
    char text[48];
    if (ms == 0) { // a date alone, as the procedures read dates
        std::snprintf(text, sizeof text, "'%04lld-%02u-%02u'", static_cast<long long>(year), month, day);
        return text;
    }
    std::snprintf(text, sizeof text, "'%04lld-%02u-%02u %02llu:%02llu:%02llu.%03llu'",
                  static_cast<long long>(year), month, day, static_cast<unsigned long long>(ms / 3600000),
                  static_cast<unsigned long long>(ms / 60000 % 60),
                  static_cast<unsigned long long>(ms / 1000 % 60),
                  static_cast<unsigned long long>(ms % 1000));
    return text;
}

// One parameter's type and value as a literal; nullopt when malformed or of a type not read.
std::optional<std::string> rpcValue(RpcReader& in, std::uint32_t version) {
    if (!in.has(1))
        return std::nullopt;
    const std::uint8_t type = in.u8();
    const auto fixed = [&in](std::size_t size) -> std::optional<std::uint64_t> {
        if (!in.has(size))
            return std::nullopt;
        return in.unsignedOf(size);
    };
    switch (type) {
    case 0x1F: // NULL
        return std::string("NULL");
    case 0x30:
    case 0x34:
    case 0x38:
    case 0x7F: { // INT1, INT2, INT4, INT8
        const std::size_t size = type == 0x30 ? 1 : type == 0x34 ? 2 : type == 0x38 ? 4 : 8;
        const auto raw = fixed(size);
        if (!raw)
            return std::nullopt;
        return size == 1 ? std::to_string(*raw) : signedLiteral(*raw, size);
    }
    case 0x32: { // BIT
        const auto raw = fixed(1);
        return raw ? std::optional<std::string>(*raw ? "1" : "0") : std::nullopt;
    }
    case 0x3B:
    case 0x3E: { // FLT4, FLT8
        const std::size_t size = type == 0x3B ? 4 : 8;
        const auto raw = fixed(size);
        return raw ? std::optional<std::string>(floatLiteral(*raw, size)) : std::nullopt;
    }
    case 0x26:
    case 0x68:
    case 0x6D:
    case 0x6F:
    case 0x6E:
    case 0x24: { // INTN, BITN, FLTN, DATETIMN, MONEYN, GUID: a maximum length, then length and value
        if (!in.has(2))
            return std::nullopt;
        in.u8();
        const std::uint8_t size = in.u8();
        if (size == 0)
            return std::string("NULL");
        if (!in.has(size))
            return std::nullopt;
        if (type == 0x24)
            return quoted(hexLiteral(in.take(size)).substr(2));
        const std::uint64_t raw = in.unsignedOf(std::min<std::size_t>(size, 8));
        switch (type) {
        case 0x26:
            return size == 1 ? std::to_string(raw) : signedLiteral(raw, size);
        case 0x68:
            return std::string(raw ? "1" : "0");
        case 0x6D:
            return floatLiteral(raw, size);
        case 0x6E: {
            const std::int64_t money =
                size == 4 ? std::int64_t(std::int32_t(raw)) : std::int64_t((raw >> 32) | (raw << 32));
            return std::to_string(money / 10000) + "." +
                   std::to_string(std::llabs(money % 10000) + 10000).substr(1);
        }
        default: // DATETIMN
            if (size == 8)
                return dateTimeLiteral(std::int32_t(raw), std::uint32_t(raw >> 32));
            return dateTimeLiteral(std::int32_t(raw & 0xFFFF), std::uint32_t(raw >> 16) * 60 * 300);
        }
    }
    case 0x6A:
    case 0x6C: { // DECIMALN, NUMERICN
        if (!in.has(4))
            return std::nullopt;
        in.u8();
        in.u8(); // precision
        const std::uint8_t scale = in.u8();
        const std::uint8_t size = in.u8();
        if (size == 0)
            return std::string("NULL");
        if (size > 17 || !in.has(size))
            return std::nullopt;
        return decimalLiteral(in.take(size), scale);
    }
    case 0xE7:
    case 0xEF:
    case 0xA7:
    case 0xAF:
    case 0xA5:
    case 0xAD: { // NVARCHAR, NCHAR, VARCHAR, CHAR, VARBINARY, BINARY
        const bool binary = type == 0xA5 || type == 0xAD;
        const bool unicode = type == 0xE7 || type == 0xEF;
        if (!in.has(binary ? 2 : 7))
            return std::nullopt;
        const std::uint16_t maximum = in.u16();
        if (!binary)
            in.skip(5); // collation
        std::optional<Bytes> value;
        if (maximum == 0xFFFF && version >= Tds72) {
            bool ok = true;
            value = in.plp(ok);
            if (!ok)
                return std::nullopt;
        } else {
            if (!in.has(2))
                return std::nullopt;
            const std::uint16_t size = in.u16();
            if (size != 0xFFFF) {
                if (!in.has(size))
                    return std::nullopt;
                value = in.take(size);
            }
        }
        if (!value)
            return std::string("NULL");
        return binary ? hexLiteral(*value) : textLiteral(*value, unicode);
    }
    case 0x63:
    case 0x23:
    case 0x22: { // NTEXT, TEXT, IMAGE
        if (!in.has(4))
            return std::nullopt;
        in.u32();
        if (type != 0x22) {
            if (!in.has(5))
                return std::nullopt;
            in.skip(5);
        }
        if (!in.has(4))
            return std::nullopt;
        const std::uint32_t size = in.u32();
        if (size == 0xFFFFFFFF)
            return std::string("NULL");
        if (!in.has(size))
            return std::nullopt;
        const Bytes value = in.take(size);
        return type == 0x22 ? hexLiteral(value) : textLiteral(value, type == 0x63);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<RpcCall> parseRpc(const Bytes& payload, std::uint32_t version) {
    const auto start = requestStart(payload, version);
    if (!start)
        return std::nullopt;
    RpcReader in(payload, *start);
    if (!in.has(2))
        return std::nullopt;
    RpcCall call;
    const std::uint16_t nameLength = in.u16();
    if (nameLength == 0xFFFF) {
        if (!in.has(2))
            return std::nullopt;
        const std::uint16_t id = in.u16();
        if (id != 10)
            return std::nullopt; // of the special procedures, only sp_executesql
        call.procedure = "sp_executesql";
    } else {
        if (!in.has(2 * std::size_t(nameLength)))
            return std::nullopt;
        const Bytes name = in.take(2 * std::size_t(nameLength));
        call.procedure = toUtf8(utf16At(name, 0, nameLength));
    }
    if (!in.has(2))
        return std::nullopt;
    in.u16(); // option flags
    while (!in.atEnd()) {
        const std::uint8_t characters = in.u8();
        if (characters >= 0x80) // a second call in the same message
            return std::nullopt;
        if (!in.has(2 * std::size_t(characters) + 1))
            return std::nullopt;
        RpcParameter parameter;
        const Bytes name = in.take(2 * std::size_t(characters));
        parameter.name = toUtf8(utf16At(name, 0, characters));
        in.u8(); // status: output parameters are answered as plain ones
        const auto literal = rpcValue(in, version);
        if (!literal)
            return std::nullopt;
        parameter.literal = *literal;
        call.parameters.push_back(std::move(parameter));
    }
    return call;
}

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
        if (code >= 0x10000 && code <= 0x10FFFF) {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(code > 0x10FFFF ? char16_t(0xFFFD) : char16_t(code));
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t code = utf16[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] < 0xE000) {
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

void TdsWriter::bVarchar(std::string_view utf8) {
    const std::u16string text = toUtf16(utf8).substr(0, 255);
    u8(std::uint8_t(text.size()));
    utf16(text);
}

void TdsWriter::usVarchar(std::string_view utf8) {
    const std::u16string text = toUtf16(utf8).substr(0, 65535);
    u16(std::uint16_t(text.size()));
    utf16(text);
}

void TdsWriter::drop(std::size_t count) {
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + std::ptrdiff_t(std::min(count, m_bytes.size())));
}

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

void TdsWriter::envChange(std::uint8_t type, std::string_view newValue, std::string_view oldValue) {
    TdsWriter body;
    body.u8(type);
    body.bVarchar(newValue);
    body.bVarchar(oldValue);
    u8(std::uint8_t(Token::EnvChange));
    u16(std::uint16_t(body.size()));
    bytes(body.data().data(), body.size());
}

void TdsWriter::envChangeBytes(std::uint8_t type, const Bytes& newValue, const Bytes& oldValue) {
    u8(std::uint8_t(Token::EnvChange));
    u16(std::uint16_t(3 + newValue.size() + oldValue.size()));
    u8(type);
    u8(std::uint8_t(newValue.size()));
    bytes(newValue.data(), newValue.size());
    u8(std::uint8_t(oldValue.size()));
    bytes(oldValue.data(), oldValue.size());
}

void TdsWriter::collationChange() {
    u8(std::uint8_t(Token::EnvChange));
    u16(1 + 1 + sizeof Collation + 1);
    u8(7);
    u8(sizeof Collation);
    bytes(Collation, sizeof Collation);
    u8(0);
}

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

void TdsWriter::returnStatus(std::int32_t value) {
    u8(std::uint8_t(Token::ReturnStatus));
    u32(std::uint32_t(value));
}

} // namespace tds
