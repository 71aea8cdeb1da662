/*
 * Answers a band's reads of its current row by passing the row's index and a column position to
 * the row store; names are case-folded before the lookup.
 */
#include "printing/ReportRow.h"

#include "printing/ReportRows.h"

namespace despachos {

QVariant ReportRow::value(int position) const {
    if (!m_rows)
        return {};
    return m_rows->value(m_index, position);
}

QVariant ReportRow::value(const QString& column) const {
    if (!m_columns)
        return {};
    // An unknown name becomes position -1.
    return value(m_columns->value(column.toCaseFolded(), -1));
}

QString ReportRow::text(const QString& column) const {
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

} // namespace despachos
