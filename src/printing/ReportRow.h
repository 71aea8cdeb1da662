#pragma once

// The row a band is being laid out for, as the layout's events see it, while the band is laid out
// (a run read as laid out lets its rows go behind it). Column names are matched without regard to
// case; a missing column, or no row at all, reads as NULL.

#include <QHash>
#include <QString>
#include <QVariant>

namespace despachos {

class ReportRows;

class ReportRow {
public:
    ReportRow() = default;
    // `columns` maps case-folded column names to their positions; both must outlive the row. The
    // values are read from the rows as they were read (no copy of them is made).
    ReportRow(const QHash<QString, int>* columns, const ReportRows* rows, int index)
        : m_columns(columns), m_rows(rows), m_index(index) {}

    bool isValid() const { return m_rows != nullptr; }
    // Position of the row in the report's data, from 0; -1 without a row.
    int index() const { return m_index; }

    QVariant value(const QString& column) const;
    QVariant value(int position) const;
    // NULL reads as empty text.
    QString text(const QString& column) const;

private:
    const QHash<QString, int>* m_columns = nullptr;
    const ReportRows* m_rows = nullptr;
    int m_index = -1;
};

} // namespace despachos
