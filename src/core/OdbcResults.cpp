#include "core/OdbcResults.h"

#include "core/OdbcApi.h"
#include "core/OdbcErrorText.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <utility>

namespace despachos {

namespace {

// Text columns of unbounded length (NVARCHAR(MAX), NTEXT, TEXT). Qt's driver reads them in
// 256-byte pieces and takes "length not known", which FreeTDS answers for them, for NULL: their
// values would arrive empty. They are read here instead, whole, as UTF-16.
std::vector<bool> longTextColumns(const QSqlRecord& record, bool odbc) {
    std::vector<bool> columns(size_t(record.count()));
    for (int i = 0; odbc && i < record.count(); ++i)
        columns[size_t(i)] =
            record.field(i).metaType().id() == QMetaType::QString && record.field(i).length() <= 0;
    return columns;
}

QVariant readLongText(const QSqlQuery& query, int column) {
    // The statement handle of Qt's ODBC driver, an SQLHANDLE (void*).
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return query.value(column);
    SQLHANDLE statement = *static_cast<const SQLHANDLE*>(handle.constData());
    QString text;
    SQLWCHAR buffer[4096];
    constexpr SQLLEN room = SQLLEN(sizeof buffer - sizeof(SQLWCHAR)); // the driver ends each piece with a 0
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN result =
            SQLGetData(statement, SQLUSMALLINT(column + 1), SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        if (result == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(result) || indicator == SQL_NULL_DATA)
            return text.isEmpty() ? QVariant() : QVariant(text);
        const SQLLEN bytes = (indicator == SQL_NO_TOTAL || indicator > room) ? room : indicator;
        text += QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), qsizetype(bytes / 2));
        if (result == SQL_SUCCESS)
            break;
    }
    return text;
}

QVariantList readRow(const QSqlQuery& query, const std::vector<bool>& longText) {
    const int columns = int(longText.size());
    QVariantList row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i) {
        QVariant v = longText[size_t(i)] ? readLongText(query, i) : query.value(i);
        row.append(v.isNull() ? QVariant() : std::move(v));
    }
    return row;
}

// A failure while rows were read, as the user is told of it.
QString readFailure(const QSqlError& failure, const QString& server) {
    const QString detail = OdbcErrorText::driverText(failure);
    return OdbcErrorText::answerLost(failure) ? OdbcErrorText::answerLostMessage(server, true, detail)
                                              : detail;
}

} // namespace

OdbcRowSource::OdbcRowSource(QSqlQuery&& query, std::vector<bool> longText, std::shared_ptr<bool> suspect,
                             QString server)
    : m_query(std::move(query)), m_longText(std::move(longText)), m_suspect(std::move(suspect)),
      m_server(std::move(server)) {}

bool OdbcRowSource::fetch(QVariantList* row, QString* error) {
    if (!m_buffer.empty()) {
        *row = std::move(m_buffer.front());
        m_buffer.pop_front();
        return true;
    }
    if (!m_error.isEmpty()) {
        *error = std::exchange(m_error, QString());
        return false;
    }
    if (!m_query.isActive())
        return false;
    if (m_query.next()) {
        *row = readRow(m_query, m_longText);
        return true;
    }
    *error = finish();
    return false;
}

void OdbcRowSource::bufferRest() {
    while (m_query.isActive() && m_query.next())
        m_buffer.push_back(readRow(m_query, m_longText));
    m_error = finish();
}

QString OdbcRowSource::finish() {
    std::optional<QSqlError> failure;
    if (m_query.lastError().isValid())
        failure = m_query.lastError();
    else
        failure = OdbcResults::failureInRest(m_query);
    m_query.finish();
    if (!failure)
        return {};
    if (m_suspect)
        *m_suspect = true;
    return readFailure(*failure, m_server);
}

namespace OdbcResults {

std::optional<QSqlError> failureInRest(QSqlQuery& query) {
    // SQLMoreResults reads what the server already sent: row counts, further results, an error.
    while (query.nextResult()) {
    }
    if (query.lastError().isValid())
        return query.lastError();
    return std::nullopt;
}

Read read(QSqlQuery&& query, bool serverCursor, const std::shared_ptr<bool>& suspect, const QString& server) {
    Read read;
    // A procedure may answer with row counts before the rows it returns; an error among them ends
    // the command.
    while (!query.isSelect() && query.nextResult()) {
    }
    if (query.lastError().isValid()) {
        read.failure = query.lastError();
        return read;
    }
    if (!query.isSelect()) {
        read.rows = RowSet(QStringList(), QList<QVariantList>());
        return read;
    }
    const QSqlRecord record = query.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns.append(record.fieldName(i));
    std::vector<bool> longText =
        longTextColumns(record, query.driver()->handle().metaType() == QMetaType::fromType<SQLHANDLE>());
    if (serverCursor) {
        read.source = std::make_shared<OdbcRowSource>(std::move(query), std::move(longText), suspect, server);
        read.rows = RowSet(std::move(columns), std::shared_ptr<RowSource>(read.source));
        return read;
    }
    QList<QVariantList> rows;
    while (query.next())
        rows.append(readRow(query, longText));
    if (query.lastError().isValid())
        read.failure = query.lastError();
    else
        read.failure = failureInRest(query);
    if (!read.failure)
        read.rows = RowSet(std::move(columns), std::move(rows));
    return read;
}

} // namespace OdbcResults

} // namespace despachos
