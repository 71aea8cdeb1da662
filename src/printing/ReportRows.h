#pragma once

// The rows of a report's run as its layout reaches them. Kept whole, every row stays for the run
// and their count is known from the start (the preview shows it as its progress). Read on, a row
// is read when the layout first asks for it, one ahead at most, and let go once the layout says
// it needs no row before a given one again: a run written as it is laid out then holds a few
// rows, however many it prints.

#include "core/DbGateway.h"

#include <QVariant>
#include <QVariantList>
#include <deque>
#include <memory>

namespace despachos {

class ReportRows {
public:
    // Every row, read to the end first.
    void keepWhole(RowSet rows);
    // The rows read on as the layout reaches them, front to back, once, on `connection` (when
    // given), which is closed once they are read.
    void readOn(RowSet rows, std::unique_ptr<DbConnection> connection = nullptr);
    void clear();

    // Whether row `index` (from 0) exists; reads on up to it.
    bool has(int index);
    // Whether row `index` is held now (read and not let go).
    bool holds(int index) const;
    // NULL for a row not held or a column it does not have.
    QVariant value(int index, int column) const;
    // The layout needs no row before `index` again.
    void releaseBefore(int index);

    // Kept whole: every row. Read on: those read so far.
    int count() const;
    // Rows held now.
    int held() const;
    // Whether reading on failed half-way; the failure has been shown.
    bool failed() const { return m_failed; }

private:
    std::unique_ptr<DbConnection> m_connection;
    RowSet m_rows; // let go before its connection
    bool m_whole = true;
    std::deque<QVariantList> m_held;
    int m_first = 0; // the index of m_held's first row
    bool m_ended = false;
    bool m_failed = false;
};

} // namespace despachos
