#include "tds/TdsTypes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace tds {

namespace {

constexpr std::size_t NVarCharLimit = 4000; // characters of NVARCHAR(4000)
constexpr std::uint64_t PlpNull = ~std::uint64_t(0);

// The suite's yes/no columns.
constexpr std::array<std::string_view, 6> FlagColumns = {"Activo",    "ResetPassword", "RequiereRuta",
                                                         "Pendiente", "Impreso",       "RecepcionCerrada"};
// The suite's weights and quantities.
constexpr std::array<std::string_view, 5> DecimalColumns = {"Peso", "PesoNeto", "Capacidad", "Cantidad",
                                                            "Monto"};

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

template <std::size_t N> bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(), [name](std::string_view n) { return sameName(n, name); });
}

enum Kind : unsigned { KindInt = 1, KindDouble = 2, KindText = 4, KindDate = 8, KindBlob = 16 };

unsigned kindOf(const suitedb::Value& value) {
    switch (value.index()) {
    case 1:
        return KindInt;
    case 2:
        return KindDouble;
    case 3:
        return KindText;
    case 4:
        return KindDate;
    case 5:
        return KindBlob;
    default:
        return 0;
    }
}

SqlType typeOf(const suitedb::Result& result, std::size_t column) {
    unsigned kinds = 0;
    bool flags = true;
    bool int32 = true;
    std::size_t longest = 0;
    for (const auto& row : result.rows) {
        if (column >= row.size())
            continue;
        const suitedb::Value& value = row[column];
        kinds |= kindOf(value);
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            flags = flags && (*number == 0 || *number == 1);
            int32 = int32 && *number >= std::numeric_limits<std::int32_t>::min() &&
                    *number <= std::numeric_limits<std::int32_t>::max();
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            longest = std::max(longest, toUtf16(*text).size());
        }
    }
    const std::string& name = result.columns[column];
    switch (kinds) {
    case KindInt:
        if (flags && listed(FlagColumns, name))
            return SqlType::Bit;
        return int32 ? SqlType::Int : SqlType::BigInt;
    case KindDouble:
    case KindInt | KindDouble:
        return listed(DecimalColumns, name) ? SqlType::Decimal : SqlType::Float;
    case KindDate:
        return SqlType::DateTime;
    case KindBlob:
        return SqlType::VarBinaryMax;
    default:
        break;
    }
    // Several kinds are written as text; their text can be longer than the values were.
    if (kinds != KindText)
        for (const auto& row : result.rows)
            if (column < row.size())
                longest = std::max(longest, suitedb::toText(row[column]).size());
    return longest > NVarCharLimit ? SqlType::NVarCharMax : SqlType::NVarChar;
}

double asDouble(const suitedb::Value& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return double(*number);
    return std::get<double>(value);
}

void writePlp(TdsWriter& writer, const std::uint8_t* data, std::size_t size) {
    writer.u64(size);
    if (size > 0) {
        writer.u32(std::uint32_t(size));
        writer.bytes(data, size);
    }
    writer.u32(0);
}

// Howard Hinnant's days-from-civil.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

bool number(std::string_view text, std::size_t at, std::size_t length, unsigned& out) {
    if (at + length > text.size())
        return false;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + length, out);
    return error == std::errc() && end == text.data() + at + length;
}

} // namespace

std::optional<DateTimeParts> dateTimeParts(std::string_view iso) {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    if (!number(iso, 0, 4, year) || iso.size() < 10 || iso[4] != '-' || !number(iso, 5, 2, month) ||
        iso[7] != '-' || !number(iso, 8, 2, day) || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    if (iso.size() >= 19) {
        if (!number(iso, 11, 2, hour) || !number(iso, 14, 2, minute) || !number(iso, 17, 2, second))
            return std::nullopt;
        if (iso.size() > 20 && iso[19] == '.') {
            std::string digits(iso.substr(20, 3));
            digits.resize(3, '0');
            number(digits, 0, 3, millis);
        }
    }
    DateTimeParts parts;
    parts.days = std::int32_t(daysFromCivil(year, month, day) - daysFromCivil(1900, 1, 1));
    const std::uint64_t ms = ((hour * 60ull + minute) * 60ull + second) * 1000ull + millis;
    parts.ticks = std::uint32_t((ms * 300 + 500) / 1000);
    // The last two milliseconds of a day round up to the next midnight, as the server rounds.
    constexpr std::uint32_t TicksPerDay = 24u * 60u * 60u * 300u;
    if (parts.ticks >= TicksPerDay) {
        parts.ticks -= TicksPerDay;
        ++parts.days;
    }
    return parts;
}

std::vector<SqlType> columnTypes(const suitedb::Result& result) {
    std::vector<SqlType> types;
    types.reserve(result.columns.size());
    for (std::size_t column = 0; column < result.columns.size(); ++column)
        types.push_back(typeOf(result, column));
    return types;
}

void writeColumnMetadata(TdsWriter& writer, const std::vector<std::string>& columns,
                         const std::vector<SqlType>& types) {
    writer.u8(std::uint8_t(Token::ColMetadata));
    writer.u16(std::uint16_t(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        writer.u32(0);      // user type
        writer.u16(0x0001); // nullable
        switch (types[i]) {
        case SqlType::Int:
            writer.u8(0x26);
            writer.u8(4);
            break;
        case SqlType::BigInt:
            writer.u8(0x26);
            writer.u8(8);
            break;
        case SqlType::Bit:
            writer.u8(0x68);
            writer.u8(1);
            break;
        case SqlType::Decimal:
            writer.u8(0x6A);
            writer.u8(9);
            writer.u8(DecimalPrecision);
            writer.u8(DecimalScale);
            break;
        case SqlType::Float:
            writer.u8(0x6D);
            writer.u8(8);
            break;
        case SqlType::DateTime:
            writer.u8(0x6F);
            writer.u8(8);
            break;
        case SqlType::NVarChar:
        case SqlType::NVarCharMax:
            writer.u8(0xE7);
            writer.u16(types[i] == SqlType::NVarChar ? std::uint16_t(NVarCharLimit * 2) : 0xFFFF);
            writer.bytes(Collation, sizeof Collation);
            break;
        case SqlType::VarBinaryMax:
            writer.u8(0xA5);
            writer.u16(0xFFFF);
            break;
        }
        writer.bVarchar(columns[i]);
    }
}

void writeRow(TdsWriter& writer, const std::vector<suitedb::Value>& row, const std::vector<SqlType>& types) {
    writer.u8(std::uint8_t(Token::Row));
    for (std::size_t i = 0; i < types.size(); ++i) {
        static const suitedb::Value nothing;
        const suitedb::Value& value = i < row.size() ? row[i] : nothing;
        const bool null = std::holds_alternative<std::monostate>(value);
        switch (types[i]) {
        case SqlType::Int:
        case SqlType::BigInt: {
            const std::uint8_t size = types[i] == SqlType::Int ? 4 : 8;
            writer.u8(null ? 0 : size);
            if (!null) {
                const auto number = std::uint64_t(std::get<std::int64_t>(value));
                if (size == 4)
                    writer.u32(std::uint32_t(number));
                else
                    writer.u64(number);
            }
            break;
        }
        case SqlType::Bit:
            writer.u8(null ? 0 : 1);
            if (!null)
                writer.u8(std::get<std::int64_t>(value) ? 1 : 0);
            break;
        case SqlType::Decimal: {
            writer.u8(null ? 0 : 9);
            if (!null) {
                const double scaled = std::round(asDouble(value) * std::pow(10.0, DecimalScale));
                writer.u8(scaled < 0 ? 0 : 1);
                writer.u64(std::uint64_t(std::fabs(scaled)));
            }
            break;
        }
        case SqlType::Float: {
            writer.u8(null ? 0 : 8);
            if (!null) {
                const double number = asDouble(value);
                std::uint64_t bits = 0;
                std::memcpy(&bits, &number, sizeof bits);
                writer.u64(bits);
            }
            break;
        }
        case SqlType::DateTime: {
            const auto parts = null ? std::nullopt : dateTimeParts(std::get<suitedb::DateTime>(value).iso);
            writer.u8(parts ? 8 : 0);
            if (parts) {
                writer.u32(std::uint32_t(parts->days));
                writer.u32(parts->ticks);
            }
            break;
        }
        case SqlType::NVarChar:
        case SqlType::NVarCharMax: {
            if (null) {
                if (types[i] == SqlType::NVarChar)
                    writer.u16(0xFFFF);
                else
                    writer.u64(PlpNull);
                break;
            }
            const std::u16string text = toUtf16(suitedb::toText(value));
            if (types[i] == SqlType::NVarChar) {
                writer.u16(std::uint16_t(text.size() * 2));
                writer.utf16(text);
            } else {
                TdsWriter chars;
                chars.utf16(text);
                writePlp(writer, chars.data().data(), chars.size());
            }
            break;
        }
        case SqlType::VarBinaryMax: {
            if (null) {
                writer.u64(PlpNull);
                break;
            }
            const auto& bytes = std::get<suitedb::Blob>(value).bytes;
            writePlp(writer, bytes.data(), bytes.size());
            break;
        }
        }
    }
}

} // namespace tds
