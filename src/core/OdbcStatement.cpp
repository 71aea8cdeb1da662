/*
 * Wraps one ODBC statement handle. The command is sent as UTF-16 text, each result's columns are
 * described into Kinds, and rows are read column by column with SQLGetData into QVariants. Every
 * call's return code goes through check(). On failure, check() marks the statement both failed and
 * ended, clears the columns and reads the driver's diagnostic records. From then on fetch() and
 * nextResult() return false. The expected order is execute, then nextResult until a result has
 * columns, then fetch to the end, then readRest, as in the header's example.
 */
#include "core/OdbcStatement.h"

#include "core/OdbcApi.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <limits>
#include <vector>

namespace despachos {

namespace {

// fromWide and wide copy between SQLWCHAR and Qt's UTF-16 unit by unit, which holds only if both
// are two bytes.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide calls take UTF-16");

// SQL Server's own type of a TIME column, which its drivers may give instead of SQL_TYPE_TIME.
constexpr SQLSMALLINT SqlServerTime = -154;
// Records read of one failure at most: a driver that keeps answering is not followed for ever.
constexpr SQLSMALLINT MostRecords = 64;

QString fromWide(const SQLWCHAR* text, qsizetype length) {
    // Some drivers count the closing 0.
    while (length > 0 && text[length - 1] == 0)
        --length;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// Characters of a buffer for a text of `length` the driver said it has, its closing 0 included,
// within what a buffer's length (SQLSMALLINT) can say.
size_t room(SQLSMALLINT length) {
    // For example, a reported length of 300 gives 301; a length of 32767 is clamped to 32767, so
    // that text may come back cut.
    return std::min<size_t>(size_t(length) + 1, size_t(std::numeric_limits<SQLSMALLINT>::max()));
}

std::vector<SQLWCHAR> wide(const QString& text) {
    // The vector starts as all zeros, so its last element is the closing 0. Each QChar is one
    // UTF-16 unit, so a surrogate pair is copied as two units.
    std::vector<SQLWCHAR> result(size_t(text.size()) + 1, 0);
    for (qsizetype i = 0; i < text.size(); ++i)
        result[size_t(i)] = SQLWCHAR(text.at(i).unicode());
    return result;
}

OdbcErrorText::Diagnostics readDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const char* call) {
    OdbcErrorText::Diagnostics diagnostics;
    diagnostics.call = QString::fromLatin1(call);
    std::vector<SQLWCHAR> text(1024);
    // Records are numbered from 1; a null handle yields diagnostics with the call name and no
    // records.
    for (SQLSMALLINT record = 1; handle != nullptr && record <= MostRecords; ++record) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const auto read = [&] {
            return SQLGetDiagRecW(handleType, handle, record, state, &native, text.data(),
                                  SQLSMALLINT(text.size()), &length);
        };
        SQLRETURN result = read();
        // The length is in characters and excludes the closing 0, so a length at or above the
        // buffer size means the text was cut; the record is read once more into a buffer sized by
        // room().
        if (SQL_SUCCEEDED(result) && length >= SQLSMALLINT(text.size())) {
            text.resize(room(length));
            result = read();
        }
        // SQL_NO_DATA after the last record ends the loop here, as does any failing read.
        if (!SQL_SUCCEEDED(result))
            break;
        diagnostics.records.append(
            {fromWide(state, SQL_SQLSTATE_SIZE), int(native),
             fromWide(text.data(), std::min<qsizetype>(length, qsizetype(text.size()) - 1))});
    }
    return diagnostics;
}

} // namespace

OdbcStatement::Kind OdbcStatement::kindOf(int sqlType, bool isUnsigned) {
    switch (sqlType) {
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIT:
        // SQL_BIT is read as a signed or unsigned int, so a bit column gives 0 or 1, not a bool.
        return isUnsigned ? Kind::UInt : Kind::Int;
    case SQL_TINYINT:
        // Tinyint is always unsigned, whatever the driver reports.
        return Kind::UInt;
    case SQL_BIGINT:
        return isUnsigned ? Kind::UBigInt : Kind::BigInt;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        // Decimal and numeric become double, so exact decimal digits beyond a double's precision
        // are lost.
        return Kind::Double;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return Kind::Date;
    case SQL_TIME:
    case SQL_TYPE_TIME:
    case SqlServerTime:
        return Kind::Time;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return Kind::DateTime;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_GUID:
        return Kind::Text;
    default:
        // Every unknown type, binary ones included, is read as raw bytes.
        return Kind::Binary;
    }
}

OdbcStatement::OdbcStatement(void* connection) {
    SQLHANDLE handle = nullptr;
    const SQLRETURN result = SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle);
    if (SQL_SUCCEEDED(result) && handle != nullptr) {
        m_handle = handle;
        return;
    }
    // A failed allocation is marked ended too, so fetch() and nextResult() do nothing. The
    // diagnostics come from the connection handle, because there is no statement handle to ask.
    m_failed = true;
    m_ended = true;
    m_diagnostics = readDiagnostics(SQL_HANDLE_DBC, connection, "Unable to allocate a statement");
}

OdbcStatement::~OdbcStatement() {
    if (m_handle != nullptr)
        SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
}

void OdbcStatement::cancel() {
    if (m_handle != nullptr)
        SQLCancel(m_handle);
}

bool OdbcStatement::check(short result, const char* call) {
    // SQL_NO_DATA counts as success: an UPDATE that touched no row, or the end of rows or results,
    // is not a failure.
    if (SQL_SUCCEEDED(result) || result == SQL_NO_DATA)
        return true;
    m_failed = true;
    m_ended = true;
    // The columns are cleared so that fetch() stops at once after any failure.
    m_columns.clear();
    m_diagnostics = readDiagnostics(SQL_HANDLE_STMT, m_handle, call);
    return false;
}

bool OdbcStatement::execute(const QString& text) {
    if (m_handle == nullptr)
        return false;
    std::vector<SQLWCHAR> command = wide(text);
    // SQL_NO_DATA: a statement that touched no row; results may follow it.
    if (!check(SQLExecDirectW(m_handle, command.data(), SQLINTEGER(text.size())),
               "Unable to execute statement"))
        return false;
    return describeColumns();
}

bool OdbcStatement::describeColumns() {
    m_columns.clear();
    SQLSMALLINT count = 0;
    // A count of 0 leaves the columns empty, which marks a row-count result.
    if (!check(SQLNumResultCols(m_handle, &count), "Unable to describe the result"))
        return false;
    std::vector<SQLWCHAR> name(256);
    for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(count); ++column) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        const auto describe = [&] {
            return SQLDescribeColW(m_handle, column, name.data(), SQLSMALLINT(name.size()), &nameLength,
                                   &type, &size, &digits, &nullable);
        };
        SQLRETURN result = describe();
        // A name at least as long as the 256-unit buffer was cut, so it is described again with a
        // buffer sized to fit.
        if (SQL_SUCCEEDED(result) && nameLength >= SQLSMALLINT(name.size())) {
            name.resize(room(nameLength));
            result = describe();
        }
        if (!check(result, "Unable to describe a column"))
            return false;
        SQLLEN isUnsigned = SQL_FALSE;
        if (!SQL_SUCCEEDED(
                SQLColAttributeW(m_handle, column, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned)))
            isUnsigned = SQL_FALSE;
        m_columns.append({fromWide(name.data(), std::min<qsizetype>(nameLength, qsizetype(name.size()) - 1)),
                          kindOf(type, isUnsigned != SQL_FALSE)});
    }
    return true;
}

bool OdbcStatement::nextResult() {
    if (m_ended)
        return false;
    // Columns are cleared before the call, so a failing or final result leaves none behind.
    m_columns.clear();
    const SQLRETURN result = SQLMoreResults(m_handle);
    if (result == SQL_NO_DATA) {
        m_ended = true;
        return false;
    }
    // A result with no columns still returns true, so callers such as OdbcResults::read loop until
    // columns appear.
    return check(result, "Unable to read the next result") && describeColumns();
}

bool OdbcStatement::readRest() {
    while (nextResult()) {
    }
    // This also reports false for a failure that came before the call, since m_failed is never
    // reset.
    return !m_failed;
}

bool OdbcStatement::fetch(QVariantList* row) {
    // After a failure or the end of the batch, no driver call is made.
    if (m_ended || m_columns.isEmpty())
        return false;
    const SQLRETURN result = SQLFetch(m_handle);
    if (result == SQL_NO_DATA || !check(result, "Unable to fetch the next row"))
        return false;
    // The row is cleared only after a row was fetched, so at the end *row keeps the previous row.
    row->clear();
    row->reserve(m_columns.size());
    for (int column = 0; column < m_columns.size(); ++column) {
        bool ok = true;
        QVariant v = value(column, m_columns.at(column).kind, &ok);
        // If one value fails, the row stays partly filled; m_failed and the diagnostics are set by
        // value()'s check.
        if (!ok)
            return false;
        row->append(std::move(v));
    }
    return true;
}

namespace {

// A value of a fixed size: `convert` makes it a QVariant; NULL is an invalid QVariant.
template <typename Buffer, typename Convert>
QVariant fixedValue(SQLHANDLE statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLRETURN* result,
                    Convert convert) {
    Buffer buffer{};
    SQLLEN indicator = 0;
    *result = SQLGetData(statement, column, cType, &buffer, SQLLEN(sizeof buffer), &indicator);
    if (!SQL_SUCCEEDED(*result) || indicator == SQL_NULL_DATA)
        return {};
    return convert(buffer);
}

// A text (as UTF-16, each piece ended with a 0 by the driver) or binary value, read whole piece
// after piece.
QVariant longValue(SQLHANDLE statement, SQLUSMALLINT column, bool text, SQLRETURN* result) {
    QByteArray bytes;
    std::vector<char> buffer(text ? 8192 : 65536);
    // For text, the driver ends each piece with a 0, so only the buffer size minus one SQLWCHAR
    // holds data.
    const SQLLEN room = SQLLEN(buffer.size()) - (text ? SQLLEN(sizeof(SQLWCHAR)) : 0);
    bool null = false;
    for (;;) {
        SQLLEN indicator = 0;
        *result = SQLGetData(statement, column, text ? SQL_C_WCHAR : SQL_C_BINARY, buffer.data(),
                             SQLLEN(buffer.size()), &indicator);
        if (*result == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(*result))
            return {};
        if (indicator == SQL_NULL_DATA) {
            null = true;
            break;
        }
        // For example, a 10000-byte text reads 8190 bytes while the driver reports 10000 and says
        // it truncated, then 1810 bytes with SQL_SUCCESS, giving 5000 characters.
        const SQLLEN piece = (indicator == SQL_NO_TOTAL || indicator > room) ? room : indicator;
        bytes.append(buffer.data(), qsizetype(piece));
        // SQL_SUCCESS_WITH_INFO means more pieces remain; SQL_SUCCESS means the last piece was
        // read.
        if (*result == SQL_SUCCESS)
            break;
    }
    *result = SQL_SUCCESS;
    if (null)
        return {};
    if (!text)
        return bytes;
    // The byte count halved gives the number of UTF-16 units; fromWide drops any trailing zeros.
    return fromWide(reinterpret_cast<const SQLWCHAR*>(bytes.constData()), bytes.size() / 2);
}

} // namespace

QVariant OdbcStatement::value(int column, Kind kind, bool* ok) {
    // The column index is 0-based here but 1-based in ODBC.
    const auto number = SQLUSMALLINT(column + 1);
    SQLRETURN result = SQL_SUCCESS;
    QVariant v;
    switch (kind) {
    case Kind::Int:
        v = fixedValue<SQLINTEGER>(m_handle, number, SQL_C_SLONG, &result,
                                   [](SQLINTEGER n) { return QVariant(int(n)); });
        break;
    case Kind::UInt:
        v = fixedValue<SQLUINTEGER>(m_handle, number, SQL_C_ULONG, &result,
                                    [](SQLUINTEGER n) { return QVariant(uint(n)); });
        break;
    case Kind::BigInt:
        v = fixedValue<SQLBIGINT>(m_handle, number, SQL_C_SBIGINT, &result,
                                  [](SQLBIGINT n) { return QVariant(qlonglong(n)); });
        break;
    case Kind::UBigInt:
        v = fixedValue<SQLUBIGINT>(m_handle, number, SQL_C_UBIGINT, &result,
                                   [](SQLUBIGINT n) { return QVariant(qulonglong(n)); });
        break;
    case Kind::Double:
        v = fixedValue<SQLDOUBLE>(m_handle, number, SQL_C_DOUBLE, &result,
                                  [](SQLDOUBLE n) { return QVariant(double(n)); });
        break;
    case Kind::Date:
        v = fixedValue<DATE_STRUCT>(m_handle, number, SQL_C_DATE, &result, [](const DATE_STRUCT& d) {
            return QVariant(QDate(d.year, d.month, d.day));
        });
        break;
    case Kind::Time:
        v = fixedValue<TIME_STRUCT>(m_handle, number, SQL_C_TIME, &result, [](const TIME_STRUCT& t) {
            return QVariant(QTime(t.hour, t.minute, t.second));
        });
        break;
    case Kind::DateTime:
        v = fixedValue<TIMESTAMP_STRUCT>(
            m_handle, number, SQL_C_TIMESTAMP, &result, [](const TIMESTAMP_STRUCT& t) {
                return QVariant(QDateTime(QDate(t.year, t.month, t.day),
                                          QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000))));
            });
        break;
    case Kind::Text:
    case Kind::Binary:
        v = longValue(m_handle, number, kind == Kind::Text, &result);
        break;
    }
    *ok = check(result, "Unable to read a value");
    return v;
}

} // namespace despachos
