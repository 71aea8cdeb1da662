#include "widgets/RecordGrid.h"

#include <QHeaderView>
#include <QTableWidget>

namespace despachos {

QTableWidget* RecordGrid(QWidget* parent, const QStringList& headers) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QStringLiteral("vsData"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->verticalHeader()->setFixedWidth(14);
    grid->setColumnCount(int(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

int AppendGridRow(QTableWidget* grid, const QStringList& texts) {
    const int row = grid->rowCount();
    grid->insertRow(row);
    for (int column = 0; column < texts.size() && column < grid->columnCount(); ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row, column, item);
    }
    return row;
}

QString CurrentCellText(const QTableWidget* grid, int column) {
    const int row = grid->currentRow();
    if (row < 0 || row >= grid->rowCount())
        return QString();
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace despachos
