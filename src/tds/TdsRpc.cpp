#include "tds/TdsBytes.h"
#include "tds/TdsCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reading a remote procedure call: its procedure and each parameter's value as the literal a
// command text would write it.

namespace tds {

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

// How the value of each type a parameter may have is read: its reader, and for the numbers of a
// fixed or one-byte length the literal their bytes make.
struct ParameterType;
using ValueReader = std::optional<std::string> (*)(RpcReader& in, const ParameterType& type,
                                                   std::uint32_t version);
using NumberLiteral = std::string (*)(std::uint64_t raw, std::size_t size);

struct ParameterType {
    TdsType type;
    ValueReader read;
    std::uint8_t size = 0;           // of a fixed-length value
    NumberLiteral literal = nullptr; // of a number
};

std::string integerLiteral(std::uint64_t raw, std::size_t size) {
    return size == 1 ? std::to_string(raw) : signedLiteral(raw, size); // TINYINT has no sign
}

std::string bitLiteral(std::uint64_t raw, std::size_t) {
    return raw ? "1" : "0";
}

// MONEY: a count of ten-thousandths, its high half first when it is eight bytes.
std::string moneyLiteral(std::uint64_t raw, std::size_t size) {
    const std::int64_t money =
        size == 4 ? std::int64_t(std::int32_t(raw)) : std::int64_t((raw >> 32) | (raw << 32));
    return std::to_string(money / 10000) + "." + std::to_string(std::llabs(money % 10000) + 10000).substr(1);
}

// DATETIME, or SMALLDATETIME (days and minutes) when it is four bytes.
std::string dateTimeNLiteral(std::uint64_t raw, std::size_t size) {
    if (size == 8)
        return dateTimeLiteral(std::int32_t(raw), std::uint32_t(raw >> 32));
    return dateTimeLiteral(std::int32_t(raw & 0xFFFF), std::uint32_t(raw >> 16) * 60 * 300);
}

// The literal of a text or binary value's bytes.
std::string bytesLiteral(TdsType type, const Bytes& value) {
    switch (type) {
    case TdsType::Binary:
    case TdsType::VarBinary:
    case TdsType::Image:
        return hexLiteral(value);
    case TdsType::NChar:
    case TdsType::NVarChar:
    case TdsType::NText:
        return textLiteral(value, true);
    default:
        return textLiteral(value, false);
    }
}

bool isBinary(TdsType type) {
    return type == TdsType::Binary || type == TdsType::VarBinary || type == TdsType::Image;
}

std::optional<std::string> nullValue(RpcReader&, const ParameterType&, std::uint32_t) {
    return std::string("NULL");
}

// INT1, INT2, INT4, INT8, BIT, FLT4, FLT8: the value alone.
std::optional<std::string> fixedValue(RpcReader& in, const ParameterType& type, std::uint32_t) {
    if (!in.has(type.size))
        return std::nullopt;
    return type.literal(in.unsignedOf(type.size), type.size);
}

// INTN, BITN, FLTN, MONEYN, DATETIMN, GUID: a maximum length, then the length and the value.
std::optional<std::string> sizedValue(RpcReader& in, const ParameterType& type, std::uint32_t) {
    if (!in.has(2))
        return std::nullopt;
    in.u8();
    const std::uint8_t size = in.u8();
    if (size == 0)
        return std::string("NULL");
    if (!in.has(size))
        return std::nullopt;
    if (!type.literal) // a GUID, as its text
        return quoted(hexLiteral(in.take(size)).substr(2));
    return type.literal(in.unsignedOf(std::min<std::size_t>(size, 8)), size);
}

// DECIMALN, NUMERICN: a maximum length, precision and scale, then the length and the value.
std::optional<std::string> decimalValue(RpcReader& in, const ParameterType&, std::uint32_t) {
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

// NVARCHAR, NCHAR, VARCHAR, CHAR, VARBINARY, BINARY: a maximum length (the texts' collation after
// it), then the value: of two-byte length, or in chunks (PLP) when it is a MAX type.
std::optional<std::string> shortValue(RpcReader& in, const ParameterType& type, std::uint32_t version) {
    const bool binary = isBinary(type.type);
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
    return bytesLiteral(type.type, *value);
}

// NTEXT, TEXT, IMAGE: a maximum length (the texts' collation after it), then the value of
// four-byte length.
std::optional<std::string> longValue(RpcReader& in, const ParameterType& type, std::uint32_t) {
    if (!in.has(4))
        return std::nullopt;
    in.u32();
    if (!isBinary(type.type)) {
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
    return bytesLiteral(type.type, in.take(size));
}

constexpr ParameterType ParameterTypes[] = {
    {TdsType::Null, nullValue},
    {TdsType::Int1, fixedValue, 1, integerLiteral},
    {TdsType::Int2, fixedValue, 2, integerLiteral},
    {TdsType::Int4, fixedValue, 4, integerLiteral},
    {TdsType::Int8, fixedValue, 8, integerLiteral},
    {TdsType::Bit, fixedValue, 1, bitLiteral},
    {TdsType::Float4, fixedValue, 4, floatLiteral},
    {TdsType::Float8, fixedValue, 8, floatLiteral},
    {TdsType::IntN, sizedValue, 0, integerLiteral},
    {TdsType::BitN, sizedValue, 0, bitLiteral},
    {TdsType::FloatN, sizedValue, 0, floatLiteral},
    {TdsType::MoneyN, sizedValue, 0, moneyLiteral},
    {TdsType::DateTimeN, sizedValue, 0, dateTimeNLiteral},
    {TdsType::Guid, sizedValue},
    {TdsType::DecimalN, decimalValue},
    {TdsType::NumericN, decimalValue},
    {TdsType::NVarChar, shortValue},
    {TdsType::NChar, shortValue},
    {TdsType::VarChar, shortValue},
    {TdsType::Char, shortValue},
    {TdsType::VarBinary, shortValue},
    {TdsType::Binary, shortValue},
    {TdsType::NText, longValue},
    {TdsType::Text, longValue},
    {TdsType::Image, longValue},
};

// One parameter's type and value as a literal; nullopt when malformed or of a type not read.
std::optional<std::string> rpcValue(RpcReader& in, std::uint32_t version) {
    if (!in.has(1))
        return std::nullopt;
    const auto code = TdsType(in.u8());
    const auto* type = std::find_if(std::begin(ParameterTypes), std::end(ParameterTypes),
                                    [code](const ParameterType& known) { return known.type == code; });
    if (type == std::end(ParameterTypes))
        return std::nullopt;
    return type->read(in, *type, version);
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
} // namespace tds
