#pragma once

// The types a result set travels with. The embedded database hands over plain values; SQL
// Server declares a type per column, and the client reads each value by that type. The column
// types are chosen from the values the way the suite's tables declare them: whole numbers INT
// (BIGINT beyond its range), the suite's yes/no flags BIT, weights and quantities DECIMAL(18,4),
// other numbers with a fraction FLOAT, dates DATETIME, text NVARCHAR(4000) (NVARCHAR(MAX) when a
// value is longer), pictures VARBINARY(MAX). A column with values of several kinds, or only
// NULLs, is NVARCHAR. A column its table declares (INTEGER, REAL, DATETIME, TEXT, BLOB) keeps the
// type of the declaration whatever its values, so that a column of NULLs or an empty result is
// typed as the table is. Every column admits NULL. TDS 7.1 has no MAX types: long text travels
// as NTEXT and pictures as IMAGE there.
//
// Usage: types = columnTypes(result) (or columnTypes(declared, names, first rows) when the rows
// stream); writeColumnMetadata(writer, result.columns, types, version); then
// writeRow(writer, row, types, version) for each row, which raises ValueDoesNotFit for a value
// its column's type cannot carry.

#include "suitedb/SuiteDb.h"
#include "tds/TdsCodec.h"

#include <optional>
#include <vector>

namespace tds {

enum class SqlType { Int, BigInt, Bit, Decimal, Float, DateTime, NVarChar, NVarCharMax, VarBinaryMax };

constexpr int DecimalPrecision = 18;
constexpr int DecimalScale = 4;

std::vector<SqlType> columnTypes(const suitedb::Result& result);
// The types of a result whose columns' declared types are `declared` (empty: computed), judged
// for the computed ones from `sample`, the first rows.
std::vector<SqlType> columnTypes(const std::vector<std::string>& declared,
                                 const std::vector<std::string>& names,
                                 const std::vector<std::vector<suitedb::Value>>& sample);

// A value that its column's type cannot carry (text in a number column, a number beyond INT).
struct ValueDoesNotFit {
    std::string value;
    SqlType type;
};
// The type's name as SQL Server writes it in a conversion message ("int", "nvarchar").
std::string_view typeName(SqlType type);

void writeColumnMetadata(TdsWriter& writer, const std::vector<std::string>& columns,
                         const std::vector<SqlType>& types, std::uint32_t version = Tds74);
void writeRow(TdsWriter& writer, const std::vector<suitedb::Value>& row, const std::vector<SqlType>& types,
              std::uint32_t version = Tds74);

// Days since 1900-01-01 and three-hundredths of a second since midnight, as DATETIME stores
// them; nullopt for text that is no date.
struct DateTimeParts {
    std::int32_t days = 0;
    std::uint32_t ticks = 0;
};
std::optional<DateTimeParts> dateTimeParts(std::string_view iso);

} // namespace tds
