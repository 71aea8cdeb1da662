/*
 * Filters the check-box grid one column at a time. ApplyColumnFilter picks a test by the column's
 * kind, asks the grid to hide the rows that fail it, then tags the header through
 * MarkFilteredColumn; ClearFilterMarks strips the tags again. The marker text comes only from
 * FilterMarker, so the tagging, the startsWith checks and the mid() cut stay in step.
 */
#include "widgets/GridFilter.h"

#include "core/Format.h"
#include "core/Routines.h"
#include "core/Sql.h"
#include "widgets/CheckGridModel.h"

#include <QDateTime>

namespace despachos {

using Kind = CheckGridModel::ColumnKind;

QString FilterMarker() {
    return QStringLiteral("[F]");
}

QDate CellDate(const CheckGridModel& grid, int row, int column) {
    return DateValue(grid.value(row, column), grid.text(row, column));
}

int ApplyColumnFilter(CheckGridModel& grid, int column, const ColumnFilter& filter) {
    int hidden = 0;
    switch (grid.columnKind(column)) {
    case Kind::Date:
        hidden = grid.hideRowsWhere([&](int row) {
            const QDate date = CellDate(grid, row, column);
            return !date.isValid() || date < filter.from || date > filter.to;
        });
        break;
    case Kind::Text:
        if (!filter.text.isEmpty()) {
            const QString wanted = TrimSpaces(filter.text);
            hidden = grid.hideRowsWhere([&](int row) {
                // Each cell's text is trimmed on every row; the wanted text is trimmed once,
                // above.
                return !TrimSpaces(grid.text(row, column)).contains(wanted, Qt::CaseSensitive);
            });
        }
        break;
    case Kind::Check:
        if (filter.check != CheckChoice::Neither) {
            const bool keepChecked = filter.check == CheckChoice::Checked;
            hidden = grid.hideRowsWhere([&](int row) { return grid.isChecked(row, column) != keepChecked; });
        }
        break;
    case Kind::Other:
        break;
    }
    MarkFilteredColumn(grid, column);
    return hidden;
}

void MarkFilteredColumn(CheckGridModel& grid, int column) {
    // A column outside the grid leaves every header untouched.
    if (column < 0 || column >= grid.columnCount())
        return;
    const QString header = grid.headerText(column);
    if (!header.startsWith(FilterMarker()))
        grid.setHeaderText(column, FilterMarker() + header);
}

void ClearFilterMarks(CheckGridModel& grid) {
    for (int column = 0; column < grid.columnCount(); ++column) {
        const QString header = grid.headerText(column);
        if (header.startsWith(FilterMarker()))
            grid.setHeaderText(column, header.mid(FilterMarker().size()));
    }
}

} // namespace despachos
