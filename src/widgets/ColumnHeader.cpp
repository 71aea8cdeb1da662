/*
 * Finds the header that holds a view's columns: a tree view's header, a table view's horizontal
 * header, and nullptr for any other view.
 */
#include "widgets/ColumnHeader.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace despachos {

QHeaderView* columnHeaderOf(const QAbstractItemView& view) {
    if (const auto* tree = qobject_cast<const QTreeView*>(&view))
        return tree->header();
    if (const auto* table = qobject_cast<const QTableView*>(&view))
        return table->horizontalHeader();
    return nullptr;
}

} // namespace despachos
