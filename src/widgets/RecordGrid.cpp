/*
 * Builds read-only tables that select whole rows, and keeps an optional database number in each
 * row's first cell under Qt::UserRole. AppendGridRow adds a row's items and then calls SetRowKey.
 * RowKey and CurrentRowKey read the number back, giving none for a row outside the grid, a row
 * without a first cell or a row whose number was cleared.
 */
#include "widgets/RecordGrid.h"

#include <QHeaderView>
#include <QTableWidget>

namespace despachos {

namespace {
// The key lives only in column 0's item, so a row without that item cannot keep one.
constexpr int RowKeyRole = Qt::UserRole;
}

QTableWidget* RecordGrid(QWidget* parent, const QStringList& headers) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QStringLiteral("vsData"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(22);
    // Narrow, yet as wide as the row numbers it shows.
    grid->verticalHeader()->setMinimumWidth(14);
    // Tab leaves the grid for the window's other controls (its toolbar) instead of moving along
    // the cells.
    grid->setTabKeyNavigation(false);
    grid->setColumnCount(int(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

int AppendGridRow(QTableWidget* grid, const QStringList& texts, std::optional<qint64> key) {
    const int row = grid->rowCount();
    grid->insertRow(row);
    // Texts beyond the column count are dropped; with fewer texts the remaining cells get no item,
    // and an empty list leaves no first cell to hold the key.
    for (int column = 0; column < texts.size() && column < grid->columnCount(); ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        // Each item also loses its editable flag, on top of the grid's NoEditTriggers.
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row, column, item);
    }
    SetRowKey(grid, row, key);
    return row;
}

void SetRowKey(QTableWidget* grid, int row, std::optional<qint64> key) {
    if (QTableWidgetItem* first = grid->item(row, 0))
        first->setData(RowKeyRole, key ? QVariant(*key) : QVariant());
}

std::optional<qint64> RowKey(const QTableWidget* grid, int row) {
    const QTableWidgetItem* first = row >= 0 && row < grid->rowCount() ? grid->item(row, 0) : nullptr;
    const QVariant key = first ? first->data(RowKeyRole) : QVariant();
    return key.isValid() ? std::optional<qint64>(key.toLongLong()) : std::nullopt;
}

std::optional<qint64> CurrentRowKey(const QTableWidget* grid) {
    // With no current row, currentRow() is -1 and RowKey returns none.
    return RowKey(grid, grid->currentRow());
}

QString CurrentCellText(const QTableWidget* grid, int column) {
    const int row = grid->currentRow();
    if (row < 0 || row >= grid->rowCount())
        return QString();
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace despachos
