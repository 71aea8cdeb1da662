#pragma once

// The types a result set travels with. The embedded database hands over plain values; SQL
// Server declares a type per column, and the client reads each value by that type. The column
// types are chosen from the values the way the suite's tables declare them: whole numbers INT
// (BIGINT beyond its range), the suite's yes/no flags BIT, weights and quantities DECIMAL(18,4),
// other numbers with a fraction FLOAT, dates DATETIME, text NVARCHAR(4000) (NVARCHAR(MAX) when a
// value is longer), pictures VARBINARY(MAX). A column with values of several kinds, or only
// NULLs, is NVARCHAR. Every column admits NULL.
//
// Usage: types = columnTypes(result); writeColumnMetadata(writer, result.columns, types); then
// writeRow(writer, row, types) for each row.

#include "suitedb/SuiteDb.h"
#include "tds/TdsCodec.h"

#include <optional>
#include <vector>

namespace tds {

enum class SqlType { Int, BigInt, Bit, Decimal, Float, DateTime, NVarChar, NVarCharMax, VarBinaryMax };

constexpr int DecimalPrecision = 18;
constexpr int DecimalScale = 4;

std::vector<SqlType> columnTypes(const suitedb::Result& result);

void writeColumnMetadata(TdsWriter& writer, const std::vector<std::string>& columns,
                         const std::vector<SqlType>& types);
void writeRow(TdsWriter& writer, const std::vector<suitedb::Value>& row, const std::vector<SqlType>& types);

// Days since 1900-01-01 and three-hundredths of a second since midnight, as DATETIME stores
// them; nullopt for text that is no date.
struct DateTimeParts {
    std::int32_t days = 0;
    std::uint32_t ticks = 0;
};
std::optional<DateTimeParts> dateTimeParts(std::string_view iso);

} // namespace tds
