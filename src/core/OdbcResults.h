#pragma once

// Reading what a command gave on its ODBC statement, the way the gateway wants it: the first
// result that has columns, as rows at once or (a server cursor, cursor place "S") as they are
// read. Every result of the batch is looked at: an error anywhere in it, after row counts or after
// the rows, makes the command a failure, whatever came before it.

#include "core/DbGateway.h"
#include "core/OdbcErrorText.h"
#include "core/OdbcStatement.h"

#include <deque>
#include <memory>
#include <optional>

namespace despachos {

// Rows of a server cursor. When the connection must run another command before these rows are
// read, the rest is fetched into memory first, so that no row is lost.
class OdbcRowSource final : public RowSource {
public:
    // `suspect` is set when reading fails: the connection under the rows is then in doubt.
    // `server` names the server in the message of such a failure.
    OdbcRowSource(std::unique_ptr<OdbcStatement> statement, std::shared_ptr<bool> suspect, QString server);

    bool fetch(QVariantList* row, QString* error) override;
    // Rows not yet read are left on the connection.
    bool pending() const { return m_statement != nullptr; }
    // Reads them into memory.
    void bufferRest();
    // The connection is going away: what has not been read is dropped.
    void detach() { m_statement.reset(); }

private:
    // The end of the rows: the results after them are read for an error, and the statement is
    // freed; the message of an error.
    QString finish();
    std::unique_ptr<OdbcStatement> m_statement;
    std::deque<QVariantList> m_buffer;
    QString m_error;
    std::shared_ptr<bool> m_suspect;
    QString m_server;
};

namespace OdbcResults {

// What an executed command gave: rows, or the driver's diagnostics that made it a failure.
struct Read {
    RowSet rows;
    std::optional<OdbcErrorText::Diagnostics> failure;
    std::shared_ptr<OdbcRowSource> source; // the rows of a server cursor, still on the connection
};

// Reads the results of `statement`, which execute() ran with success; a server cursor's rows come
// as a source that sets `suspect` and names `server` when it fails.
Read read(std::unique_ptr<OdbcStatement> statement, bool serverCursor, const std::shared_ptr<bool>& suspect,
          const QString& server);

} // namespace OdbcResults

} // namespace despachos
