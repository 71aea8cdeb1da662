/*
 * Chooses a SQL Server type for each result column and encodes result sets as TDS tokens.
 * columnTypes takes each column's type from its declaration where one is given, refined or
 * replaced by what the sampled rows hold. writeColumnMetadata then writes the COLMETADATA token
 * and writeRow one ROW token per row, both driven by the same types vector, which needs an entry
 * for every column. The protocol version picks the TDS 7.2 MAX forms with PLP lengths or the older
 * NTEXT and IMAGE forms, so both writers must get the same version.
 */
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

// Typed columns whose longest text exceeds this become NVarCharMax, and NVarChar values longer
// than this throw.
constexpr std::size_t NVarCharLimit = 4000; // characters of NVARCHAR(4000)
// An all-ones total length marks a null PLP value.
constexpr std::uint64_t PlpNull = ~std::uint64_t(0);

// The suite's yes/no columns.
constexpr std::array<std::string_view, 6> FlagColumns = {"Activo",    "ResetPassword", "RequiereRuta",
                                                         "Pendiente", "Impreso",       "RecepcionCerrada"};
// The suite's weights and quantities.
constexpr std::array<std::string_view, 5> DecimalColumns = {"Peso", "PesoNeto", "Capacidad", "Cantidad",
                                                            "Monto"};

// Lengths must match first; then each pair of characters is compared through std::tolower.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

template <std::size_t N> bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(), [name](std::string_view n) { return sameName(n, name); });
}

// Bit values so that typeOf can OR together the kinds of a column's values and test the mix with
// one switch.
enum Kind : unsigned { KindInt = 1, KindDouble = 2, KindText = 4, KindDate = 8, KindBlob = 16 };

unsigned kindOf(const suitedb::Value& value) {
    // Maps the variant's alternatives 1 to 5 to kinds; any other alternative adds no kind.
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

using Rows = std::vector<std::vector<suitedb::Value>>;

// One pass over the rows notes which kinds occur, whether every integer is 0 or 1, whether all fit
// 32 bits, and the longest text in UTF-16 units; rows too short for the column are skipped.
SqlType typeOf(const Rows& rows, std::size_t column, const std::string& name) {
    unsigned kinds = 0;
    bool flags = true;
    bool int32 = true;
    std::size_t longest = 0;
    for (const auto& row : rows) {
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
    // Only a single kind, or integers mixed with reals, gets its own type: integers 0 and 1 in a
    // column named Activo give Bit, a value of 3000000000 widens Int to BigInt, and any other mix
    // falls through to text.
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
        for (const auto& row : rows)
            if (column < row.size())
                longest = std::max(longest, suitedb::toText(row[column]).size());
    // A column holding no value of a known kind (kinds 0) also ends here, as NVarChar unless some
    // value's text exceeds the limit.
    return longest > NVarCharLimit ? SqlType::NVarCharMax : SqlType::NVarChar;
}

bool declares(std::string_view declared, std::string_view word) {
    // Upper-cases the declaration and looks for the word anywhere in it, so "INT" matches INTEGER
    // and BIGINT, "CHAR" matches VARCHAR, and "DEC" matches DECIMAL.
    std::string upper(declared);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return upper.find(word) != std::string::npos;
}

// The type a declaration gives, refined by the sample where the declaration leaves room (a
// flag, a wide number, a long text); nullopt for a computed column.
std::optional<SqlType> declaredType(std::string_view declared, const Rows& sample, std::size_t column,
                                    const std::string& name) {
    if (declared.empty())
        return std::nullopt;
    const SqlType seen = typeOf(sample, column, name);
    // INT is tested before the other words, so any declaration containing it makes an integer
    // column whatever else it says.
    if (declares(declared, "INT")) {
        // The sample may narrow the column to Bit or widen it to BigInt; otherwise it stays Int.
        if (seen == SqlType::Bit || seen == SqlType::BigInt)
            return seen;
        // With no rows the sample gives NVarChar, so a listed flag column declared INTEGER still
        // becomes Bit.
        return listed(FlagColumns, name) && seen == SqlType::NVarChar ? SqlType::Bit : SqlType::Int;
    }
    if (declares(declared, "REAL") || declares(declared, "FLOA") || declares(declared, "DOUB") ||
        declares(declared, "DEC") || declares(declared, "NUM"))
        return listed(DecimalColumns, name) ? SqlType::Decimal : SqlType::Float;
    if (declares(declared, "DATE") || declares(declared, "TIME"))
        return SqlType::DateTime;
    if (declares(declared, "BLOB") || declares(declared, "BINARY"))
        return SqlType::VarBinaryMax;
    // Text stays NVarChar unless the sample holds a value too long for it.
    if (declares(declared, "CHAR") || declares(declared, "TEXT") || declares(declared, "CLOB"))
        return seen == SqlType::NVarCharMax ? SqlType::NVarCharMax : SqlType::NVarChar;
    // An unrecognised declaration also gives nullopt, so columnTypes falls back on the sample
    // alone.
    return std::nullopt;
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
    // The field must lie inside the text and from_chars must consume all of it, so "1a" or a
    // string cut short fails; a sign is not accepted for an unsigned target.
    if (at + length > text.size())
        return false;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + length, out);
    return error == std::errc() && end == text.data() + at + length;
}

} // namespace

std::optional<DateTimeParts> dateTimeParts(std::string_view iso) {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    // Needs a "YYYY-MM-DD" start with month 1 to 12 and day 1 to 31; the character between date
    // and time is not checked.
    if (!number(iso, 0, 4, year) || iso.size() < 10 || iso[4] != '-' || !number(iso, 5, 2, month) ||
        iso[7] != '-' || !number(iso, 8, 2, day) || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    if (iso.size() >= 19) {
        if (!number(iso, 11, 2, hour) || !number(iso, 14, 2, minute) || !number(iso, 17, 2, second))
            return std::nullopt;
        // Up to three fraction digits are read and padded on the right: ".5" gives 500 ms and
        // ".1234" gives 123; if they are not digits, millis stays 0.
        if (iso.size() > 20 && iso[19] == '.') {
            std::string digits(iso.substr(20, 3));
            digits.resize(3, '0');
            number(digits, 0, 3, millis);
        }
    }
    DateTimeParts parts;
    // Subtracting the 1900 value counts days from the first day of 1900, the datetime origin,
    // negative before it.
    parts.days = std::int32_t(daysFromCivil(year, month, day) - daysFromCivil(1900, 1, 1));
    const std::uint64_t ms = ((hour * 60ull + minute) * 60ull + second) * 1000ull + millis;
    // Converts milliseconds to 1/300-second ticks rounded to the nearest: 1000 ms gives 300 and 10
    // ms gives 3.
    parts.ticks = std::uint32_t((ms * 300 + 500) / 1000);
    // The last two milliseconds of a day round up to the next midnight, as the server rounds.
    constexpr std::uint32_t TicksPerDay = 24u * 60u * 60u * 300u;
    // For 23:59:59.999 the total is 86399999 ms, which rounds to 25920000 ticks, exactly one day,
    // so it becomes tick 0 of the following day.
    if (parts.ticks >= TicksPerDay) {
        parts.ticks -= TicksPerDay;
        ++parts.days;
    }
    return parts;
}

std::vector<SqlType> columnTypes(const suitedb::Result& result) {
    // A query result carries no declarations, so every type comes from its rows.
    return columnTypes({}, result.columns, result.rows);
}

std::vector<SqlType> columnTypes(const std::vector<std::string>& declared,
                                 const std::vector<std::string>& names, const Rows& sample) {
    std::vector<SqlType> types;
    types.reserve(names.size());
    for (std::size_t column = 0; column < names.size(); ++column) {
        // Columns beyond the declarations, or with an empty or unrecognised declaration, take
        // their type from the sample alone.
        const auto fromDeclaration = column < declared.size()
                                         ? declaredType(declared[column], sample, column, names[column])
                                         : std::nullopt;
        types.push_back(fromDeclaration.value_or(typeOf(sample, column, names[column])));
    }
    return types;
}

std::string_view typeName(SqlType type) {
    switch (type) {
    case SqlType::Int:
        return "int";
    case SqlType::BigInt:
        return "bigint";
    case SqlType::Bit:
        return "bit";
    case SqlType::Decimal:
        return "decimal";
    case SqlType::Float:
        return "float";
    case SqlType::DateTime:
        return "datetime";
    case SqlType::NVarChar:
    case SqlType::NVarCharMax:
        return "nvarchar";
    case SqlType::VarBinaryMax:
        return "varbinary";
    }
    // Reached only for a value outside the enumeration.
    return "sql_variant";
}

void writeColumnMetadata(TdsWriter& writer, const std::vector<std::string>& columns,
                         const std::vector<SqlType>& types, std::uint32_t version) {
    // TDS 7.2 is where the MAX types and four-byte user types begin.
    const bool maxTypes = version >= Tds72;
    writer.u8(std::uint8_t(Token::ColMetadata));
    writer.u16(std::uint16_t(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The user type: four bytes from TDS 7.2 on, two before.
        if (maxTypes)
            writer.u32(0);
        else
            writer.u16(0);
        writer.u16(0x0001); // nullable
        switch (types[i]) {
        case SqlType::Int:
            writer.type(TdsType::IntN);
            // Variable-length types carry their maximum length here; each value later gives its
            // own length byte.
            writer.u8(4);
            break;
        case SqlType::BigInt:
            writer.type(TdsType::IntN);
            writer.u8(8);
            break;
        case SqlType::Bit:
            writer.type(TdsType::BitN);
            writer.u8(1);
            break;
        case SqlType::Decimal:
            writer.type(TdsType::DecimalN);
            // Nine bytes: the sign byte and the eight magnitude bytes that writeRowValues writes.
            writer.u8(9);
            writer.u8(DecimalPrecision);
            writer.u8(DecimalScale);
            break;
        case SqlType::Float:
            writer.type(TdsType::FloatN);
            writer.u8(8);
            break;
        case SqlType::DateTime:
            writer.type(TdsType::DateTimeN);
            writer.u8(8);
            break;
        case SqlType::NVarChar:
            writer.type(TdsType::NVarChar);
            // Maximum length in bytes, two per UTF-16 unit.
            writer.u16(std::uint16_t(NVarCharLimit * 2));
            writer.bytes(Collation, sizeof Collation);
            break;
        case SqlType::NVarCharMax:
            if (maxTypes) {
                writer.type(TdsType::NVarChar);
                // 0xFFFF as the maximum length marks the MAX form, whose values are then sent as
                // PLP.
                writer.u16(0xFFFF);
                writer.bytes(Collation, sizeof Collation);
            } else { // NTEXT, with the name of no table
                writer.type(TdsType::NText);
                writer.u32(0x7FFFFFFE);
                writer.bytes(Collation, sizeof Collation);
                writer.u16(0);
            }
            break;
        case SqlType::VarBinaryMax:
            if (maxTypes) {
                writer.type(TdsType::VarBinary);
                writer.u16(0xFFFF);
            } else { // IMAGE
                writer.type(TdsType::Image);
                writer.u32(0x7FFFFFFF);
                writer.u16(0);
            }
            break;
        }
        // The column name follows the type information as a string with a one-byte length.
        writer.bVarchar(columns[i]);
    }
}

namespace {

[[noreturn]] void doesNotFit(const suitedb::Value& value, SqlType type) {
    // Being [[noreturn]], this lets realNumber end without a return after calling it.
    throw ValueDoesNotFit{suitedb::toText(value), type};
}

// A whole number of the column's range, or ValueDoesNotFit.
std::int64_t wholeNumber(const suitedb::Value& value, SqlType type, std::int64_t low, std::int64_t high) {
    std::int64_t number = 0;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        number = *integer;
    } else if (const auto* real = std::get_if<double>(&value);
               real != nullptr && std::trunc(*real) == *real && std::fabs(*real) < 9.2e18) {
        number = std::int64_t(*real);
    } else {
        doesNotFit(value, type);
    }
    // The range test comes after conversion, so 2147483648 fails an Int column.
    if (number < low || number > high)
        doesNotFit(value, type);
    return number;
}

double realNumber(const suitedb::Value& value, SqlType type) {
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return double(*integer);
    if (const auto* real = std::get_if<double>(&value))
        return *real;
    doesNotFit(value, type);
}

// Text or picture bytes of `size` after a long-value header: PLP from TDS 7.2 (one chunk), a
// text pointer before. `body` writes the bytes themselves, straight into the writer.
template <typename Body> void writeLong(TdsWriter& writer, std::size_t size, bool maxTypes, Body body) {
    if (maxTypes) {
        // PLP form: the total length, one chunk with its own length and the bytes, then a
        // zero-length chunk ending the value; an empty value sends only the total and that
        // terminator.
        writer.u64(size);
        if (size > 0) {
            writer.u32(std::uint32_t(size));
            body();
        }
        writer.u32(0);
        return;
    }
    // Versions before 7.2 send a 16-byte text pointer and an 8-byte time stamp before the
    // four-byte length and the bytes.
    writer.u8(16);
    for (int i = 0; i < 16; ++i)
        writer.u8(0xFF); // text pointer
    writer.u64(0);       // time stamp
    writer.u32(std::uint32_t(size));
    body();
}

void writeNull(TdsWriter& writer, SqlType type, bool maxTypes) {
    switch (type) {
    case SqlType::NVarChar:
        // 0xFFFF as the two-byte length is how NVarChar sends a null.
        writer.u16(0xFFFF);
        break;
    case SqlType::NVarCharMax:
    case SqlType::VarBinaryMax:
        if (maxTypes)
            writer.u64(PlpNull);
        else
            writer.u8(0); // no text pointer
        break;
    default:
        // The other types have a one-byte length, and zero means null.
        writer.u8(0);
        break;
    }
}

void writeRowValues(TdsWriter& out, const std::vector<suitedb::Value>& row, const std::vector<SqlType>& types,
                    bool maxTypes) {
    out.u8(std::uint8_t(Token::Row));
    // Loops over the types rather than the row, so a row shorter than the columns sends nulls for
    // the missing values.
    for (std::size_t i = 0; i < types.size(); ++i) {
        static const suitedb::Value nothing;
        const suitedb::Value& value = i < row.size() ? row[i] : nothing;
        if (std::holds_alternative<std::monostate>(value)) {
            writeNull(out, types[i], maxTypes);
            continue;
        }
        switch (types[i]) {
        case SqlType::Int:
            out.u8(4);
            out.u32(std::uint32_t(wholeNumber(value, types[i], std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max())));
            break;
        case SqlType::BigInt:
            out.u8(8);
            out.u64(std::uint64_t(wholeNumber(value, types[i], std::numeric_limits<std::int64_t>::min(),
                                              std::numeric_limits<std::int64_t>::max())));
            break;
        case SqlType::Bit:
            // Any nonzero whole number is sent as 1, e.g. 5; a value with a fraction throws.
            out.u8(1);
            out.u8(wholeNumber(value, types[i], std::numeric_limits<std::int64_t>::min(),
                               std::numeric_limits<std::int64_t>::max()) != 0
                       ? 1
                       : 0);
            break;
        case SqlType::Decimal: {
            // Scaled by ten to the power DecimalScale and rounded, to match the scale declared in
            // the metadata.
            const double scaled = std::round(realNumber(value, types[i]) * std::pow(10.0, DecimalScale));
            // The negated test also rejects NaN, since every comparison with NaN is false.
            if (!(std::fabs(scaled) < 1e18))
                doesNotFit(value, types[i]);
            out.u8(9);
            // Sign byte 1 for zero or positive, 0 for negative, followed by the magnitude.
            out.u8(scaled < 0 ? 0 : 1);
            out.u64(std::uint64_t(std::fabs(scaled)));
            break;
        }
        case SqlType::Float: {
            const double number = realNumber(value, types[i]);
            std::uint64_t bits = 0;
            // The double's bit pattern is sent as an 8-byte integer.
            std::memcpy(&bits, &number, sizeof bits);
            out.u8(8);
            out.u64(bits);
            break;
        }
        case SqlType::DateTime: {
            const auto* date = std::get_if<suitedb::DateTime>(&value);
            const auto* text = std::get_if<std::string>(&value);
            // Only a date, or text in the date form, can be sent; any other kind, or text that
            // does not parse, throws.
            const auto parts = date ? dateTimeParts(date->iso) : text ? dateTimeParts(*text) : std::nullopt;
            if (!parts)
                doesNotFit(value, types[i]);
            out.u8(8);
            out.u32(std::uint32_t(parts->days));
            out.u32(parts->ticks);
            break;
        }
        case SqlType::NVarChar:
        case SqlType::NVarCharMax: {
            const std::u16string text = toUtf16(suitedb::toText(value));
            if (types[i] == SqlType::NVarChar) {
                // The limit counts UTF-16 units, so a character outside the Basic Multilingual
                // Plane uses two of them.
                if (text.size() > NVarCharLimit)
                    doesNotFit(value, types[i]);
                out.u16(std::uint16_t(text.size() * 2));
                out.utf16(text);
            } else {
                writeLong(out, text.size() * 2, maxTypes, [&] { out.utf16(text); });
            }
            break;
        }
        case SqlType::VarBinaryMax: {
            if (const auto* blob = std::get_if<suitedb::Blob>(&value)) {
                writeLong(out, blob->bytes.size(), maxTypes,
                          [&] { out.bytes(blob->bytes.data(), blob->bytes.size()); });
            } else {
                // A value that is not a blob is sent as the bytes of its text.
                const std::string text = suitedb::toText(value);
                writeLong(out, text.size(), maxTypes, [&] {
                    out.bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
                });
            }
            break;
        }
        }
    }
}

} // namespace

void writeRow(TdsWriter& writer, const std::vector<suitedb::Value>& row, const std::vector<SqlType>& types,
              std::uint32_t version) {
    // A value that does not fit takes back what the row wrote, leaving no half row behind. The
    // row is written in place: a large value is never copied whole once more.
    const std::size_t start = writer.size();
    try {
        // A version of 7.2 or later selects the PLP forms for long values and the PLP null.
        writeRowValues(writer, row, types, version >= Tds72);
    } catch (const ValueDoesNotFit&) {
        writer.truncate(start);
        throw;
    }
}

} // namespace tds
