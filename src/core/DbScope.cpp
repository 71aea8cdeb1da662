/*
 * Holds one connection open through the gateway for the scope's life. Each query and command
 * passes through noteOutcome, which keeps whether any of them failed and whether the last failure
 * lost its answer.
 */
#include "core/DbScope.h"

namespace despachos {

DbScope::DbScope(Cursor cursor, const QString& cursorPlace, int timeoutSeconds, DbGateway& gateway)
    : m_gateway(gateway) {
    // The cursor is set before opening, so it shows while the connection is made.
    if (cursor == Cursor::Busy)
        m_busy.emplace();
    m_open = m_gateway.OpenDb(cursorPlace, timeoutSeconds);
}

DbScope::~DbScope() {
    // Closes only what this scope opened.
    if (m_open)
        m_gateway.CloseDb();
}

RowSet DbScope::query(const QString& text) {
    RowSet rows = m_open ? m_gateway.RunQuery(text) : RowSet();
    noteOutcome(rows.ok());
    return rows;
}

bool DbScope::command(const QString& text) {
    return noteOutcome(m_open && m_gateway.RunCommand(text));
}

bool DbScope::tryCommand(const QString& text, QString* error) {
    // A scope that did not open has shown why already; there is nothing more to tell.
    return noteOutcome(m_open && m_gateway.TryCommand(text, error));
}

bool DbScope::noteOutcome(bool done) {
    if (!done) {
        m_failed = true;
        // The gateway is asked about a lost answer only when the scope is open.
        m_answerLost = m_open && m_gateway.answerLost();
    }
    return done;
}

QString DbScope::firstText(const QString& text, const QString& column) {
    RowSet rows = query(text);
    QString value;
    if (rows.ok() && !rows.eof())
        value = rows.text(column);
    // The rows are closed here, before the scope can end the connection.
    rows.close();
    return value;
}

} // namespace despachos
