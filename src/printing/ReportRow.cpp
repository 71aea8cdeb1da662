#include "printing/ReportRow.h"

namespace despachos {

QVariant ReportRow::value(int position) const {
    if (!m_values || position < 0 || position >= m_values->size())
        return {};
    return m_values->at(position);
}

QVariant ReportRow::value(const QString& column) const {
    if (!m_columns)
        return {};
    return value(m_columns->value(column.toCaseFolded(), -1));
}

QString ReportRow::text(const QString& column) const {
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

} // namespace despachos
