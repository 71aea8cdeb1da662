/*
 * Holds a run's rows in one of two modes. Kept whole, the row set answers by index; read on, has()
 * pulls rows forward into a deque and releaseBefore() drops them from its front. m_first records
 * the index of the deque's front, so indices stay absolute throughout the run. Reading ends once
 * takeNext fails; whether the set ended in error is recorded, and both the set and its connection
 * are then let go.
 */
#include "printing/ReportRows.h"

#include <utility>

namespace despachos {

void ReportRows::keepWhole(RowSet rows) {
    clear();
    m_rows = std::move(rows);
}

void ReportRows::readOn(RowSet rows, std::unique_ptr<DbConnection> connection) {
    clear();
    // clear() sets whole mode, so read-on mode has to be set after it.
    m_whole = false;
    m_rows = std::move(rows);
    m_connection = std::move(connection);
}

void ReportRows::clear() {
    m_rows = RowSet();
    m_connection.reset();
    m_whole = true;
    m_held.clear();
    m_first = 0;
    m_ended = false;
    m_failed = false;
}

bool ReportRows::has(int index) {
    if (index < 0)
        return false;
    if (m_whole)
        return index < m_rows.rowCount();
    while (!m_ended && index >= m_first + int(m_held.size())) {
        QVariantList row;
        if (m_rows.takeNext(&row)) {
            m_held.push_back(std::move(row));
            continue;
        }
        m_ended = true;
        m_failed = !m_rows.ok();
        m_rows = RowSet();
        m_connection.reset();
    }
    return index < m_first + int(m_held.size());
}

bool ReportRows::holds(int index) const {
    if (m_whole)
        return index >= 0 && index < m_rows.rowCount();
    return index >= m_first && index < m_first + int(m_held.size());
}

QVariant ReportRows::value(int index, int column) const {
    if (m_whole)
        return m_rows.valueAt(index, column);
    if (!holds(index))
        return {};
    const QVariantList& row = m_held[size_t(index - m_first)];
    return column >= 0 && column < row.size() ? row.at(column) : QVariant();
}

void ReportRows::releaseBefore(int index) {
    if (m_whole)
        return;
    // Stops when the deque empties, so m_first never passes the number of rows read so far.
    while (!m_held.empty() && m_first < index) {
        m_held.pop_front();
        ++m_first;
    }
}

int ReportRows::count() const {
    return m_whole ? int(m_rows.rowCount()) : m_first + int(m_held.size());
}

int ReportRows::held() const {
    return m_whole ? int(m_rows.rowCount()) : int(m_held.size());
}

} // namespace despachos
