/*
 * Turns the results of a command into the gateway's RowSet, either read whole at once or left on
 * the connection behind an OdbcRowSource for a server cursor. read() skips leading row-count
 * results to the first one with columns, and it fails the command on an error anywhere in the
 * batch. OdbcRowSource hands out rows from memory first, then any stored error, then the live
 * statement. bufferRest() empties the statement into that memory so the connection can run another
 * command. finish() ends the statement either way, and on a failure it sets the shared suspect
 * flag.
 */
#include "core/OdbcResults.h"

#include <utility>

namespace despachos {

namespace {

// A failure while rows were read, as the user is told of it.
QString readFailure(const OdbcErrorText::Diagnostics& failure, const QString& server) {
    // A lost answer gets the server-naming message with the driver's text as detail; any other
    // failure is shown as the driver's text alone.
    const QString detail = OdbcErrorText::driverText(failure);
    return OdbcErrorText::answerLost(failure) ? OdbcErrorText::answerLostMessage(server, true, detail)
                                              : detail;
}

} // namespace

OdbcRowSource::OdbcRowSource(std::unique_ptr<OdbcStatement> statement, std::shared_ptr<bool> suspect,
                             QString server)
    : m_statement(std::move(statement)), m_suspect(std::move(suspect)), m_server(std::move(server)) {}

bool OdbcRowSource::fetch(QVariantList* row, QString* error) {
    // Buffered rows come before any error, so a failure met while buffering is reported only after
    // every row read ahead of it.
    if (!m_buffer.empty()) {
        *row = std::move(m_buffer.front());
        m_buffer.pop_front();
        return true;
    }
    if (!m_error.isEmpty()) {
        *error = std::exchange(m_error, QString());
        return false;
    }
    if (!m_statement)
        return false;
    if (m_statement->fetch(row))
        return true;
    *error = finish();
    return false;
}

void OdbcRowSource::bufferRest() {
    QVariantList row;
    while (m_statement && m_statement->fetch(&row))
        m_buffer.push_back(row);
    m_error = finish();
}

QString OdbcRowSource::finish() {
    if (!m_statement)
        return {};
    // Moving the statement out makes pending() false at once, and the statement is freed when this
    // method returns.
    const std::unique_ptr<OdbcStatement> statement = std::move(m_statement);
    // The results after the rows are read only when reading did not already fail, so they cannot
    // overwrite the diagnostics of the first failure.
    if (!statement->failed())
        statement->readRest();
    if (!statement->failed())
        return {};
    if (m_suspect)
        *m_suspect = true;
    return readFailure(statement->diagnostics(), m_server);
}

namespace OdbcResults {

Read read(std::unique_ptr<OdbcStatement> statement, bool serverCursor, const std::shared_ptr<bool>& suspect,
          const QString& server) {
    Read read;
    // A procedure may answer with row counts before the rows it returns; an error among them ends
    // the command.
    while (statement->columns().isEmpty() && statement->nextResult()) {
    }
    if (statement->failed()) {
        read.failure = statement->diagnostics();
        return read;
    }
    QStringList columns;
    for (const OdbcStatement::Column& column : statement->columns())
        columns.append(column.name);
    // A batch of row counts alone gives an empty RowSet, not a failure.
    if (columns.isEmpty()) {
        read.rows = RowSet(QStringList(), QList<QVariantList>());
        return read;
    }
    if (serverCursor) {
        // The source is kept in the Read as well as in the RowSet, so the caller can buffer or
        // detach it before reusing the connection.
        read.source = std::make_shared<OdbcRowSource>(std::move(statement), suspect, server);
        read.rows = RowSet(std::move(columns), std::shared_ptr<RowSource>(read.source));
        return read;
    }
    QList<QVariantList> rows;
    QVariantList row;
    while (statement->fetch(&row))
        rows.append(row);
    if (statement->failed() || !statement->readRest())
        read.failure = statement->diagnostics();
    else
        read.rows = RowSet(std::move(columns), std::move(rows));
    return read;
}

} // namespace OdbcResults

} // namespace despachos
