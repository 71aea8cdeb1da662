#pragma once

// The row a band is being laid out for, as the layout's events see it. Column names are matched
// without regard to case; a missing column, or no row at all, reads as NULL.

#include <QHash>
#include <QString>
#include <QVariant>

namespace despachos {

class ReportRow {
public:
    ReportRow() = default;
    // `columns` maps case-folded column names to their positions; both must outlive the row.
    ReportRow(const QHash<QString, int>* columns, const QVariantList* values, int index)
        : m_columns(columns), m_values(values), m_index(index) {}

    bool isValid() const { return m_values != nullptr; }
    // Position of the row in the report's data, from 0; -1 without a row.
    int index() const { return m_index; }

    QVariant value(const QString& column) const;
    QVariant value(int position) const;
    // NULL reads as empty text.
    QString text(const QString& column) const;

private:
    const QHash<QString, int>* m_columns = nullptr;
    const QVariantList* m_values = nullptr;
    int m_index = -1;
};

} // namespace despachos
