/*
 * Maps Qt's flat numbering of a view's accessible parts onto the model, and answers for one part
 * at a time. GridLayoutOfParts is built on the spot from a view and converts between part numbers,
 * row numbers as the parts count them and model indexes, walking a tree's hidden rows where
 * needed. It stores no counts, so each call reflects the view as it stands. GridPart keeps a
 * guarded pointer to its view and a persistent index, and derives its text, rectangle, role and
 * state from them whenever asked. Its links to headings go back through the view's own accessible
 * interface by part number.
 */
#include "widgets/GridParts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace despachos {

namespace {

QHeaderView* columnHeader(const QAbstractItemView* view) {
    if (const auto* table = qobject_cast<const QTableView*>(view))
        return table->horizontalHeader();
    if (const auto* tree = qobject_cast<const QTreeView*>(view))
        return tree->header();
    // Only table and tree views have a column header. For any other view, headings get no
    // rectangle and every column reads as hidden (isColumnShown).
    return nullptr;
}

QHeaderView* rowHeader(const QAbstractItemView* view) {
    const auto* table = qobject_cast<const QTableView*>(view);
    // A tree has no row headings, so a RowHeading part of a tree gets an empty rectangle.
    return table ? table->verticalHeader() : nullptr;
}

QString headingText(const QAbstractItemView* view, int section, Qt::Orientation orientation, int role) {
    const QAbstractItemModel* model = view->model();
    // The role picks the display text or the accessible text or description. Without a model the
    // text is empty.
    return model ? model->headerData(section, orientation, role).toString() : QString();
}

// Where a header's section lies on the screen.
QRect sectionRect(const QHeaderView* header, int section) {
    if (!header || header->isHidden() || header->isSectionHidden(section))
        return {};
    // Section positions are relative to the header's viewport, so the screen origin is taken from
    // the viewport, not from the header widget.
    const QPoint origin = header->viewport()->mapToGlobal(QPoint(0, 0));
    const int start = header->sectionViewportPosition(section);
    const int size = header->sectionSize(section);
    // Example: in a horizontal header 24 pixels high, a section starting at 150 and 80 wide gives
    // (150, 0, 80 × 24), then moved to screen coordinates.
    const QRect local = header->orientation() == Qt::Horizontal ? QRect(start, 0, size, header->height())
                                                                : QRect(0, start, header->width(), size);
    return local.translated(origin);
}

} // namespace

GridLayoutOfParts::GridLayoutOfParts(const QAbstractItemView* view)
    : m_view(view), m_table(qobject_cast<const QTableView*>(view) != nullptr) {}

int GridLayoutOfParts::columns() const {
    const QAbstractItemModel* model = m_view->model();
    // Counts the columns under the root index, hidden ones included. No model means no columns,
    // and so no parts.
    return model ? model->columnCount(m_view->rootIndex()) : 0;
}

int GridLayoutOfParts::rows() const {
    const QAbstractItemModel* model = m_view->model();
    if (!model)
        return 0;
    const int all = model->rowCount(m_view->rootIndex());
    if (m_table)
        return all;
    const auto* tree = static_cast<const QTreeView*>(m_view);
    // A tree's hidden rows get no parts, so they are left out of the count: 5 model rows with row
    // 1 hidden give 4.
    int shown = 0;
    for (int row = 0; row < all; ++row)
        shown += tree->isRowHidden(row, m_view->rootIndex()) ? 0 : 1;
    return shown;
}

int GridLayoutOfParts::partCount() const {
    const int across = columns();
    if (across == 0)
        return 0;
    // The extra row holds the headings; a table also has an extra column for the row headings and
    // the corner. Example: 3 rows and 4 columns give 4 × 5 = 20 parts in a table and 4 × 4 = 16 in
    // a tree. With no columns there are no parts at all, not even a corner.
    return m_table ? (rows() + 1) * (across + 1) : (rows() + 1) * across;
}

int GridLayoutOfParts::treeRowToModel(int row) const {
    const auto* tree = static_cast<const QTreeView*>(m_view);
    const int all = m_view->model()->rowCount(m_view->rootIndex());
    for (int modelRow = 0; modelRow < all; ++modelRow) {
        if (tree->isRowHidden(modelRow, m_view->rootIndex()))
            continue;
        // Counts down through the shown rows and returns the row-th one: row 1 with model row 1
        // hidden gives model row 2.
        if (row-- == 0)
            return modelRow;
    }
    // Reached when `row` lies beyond the shown rows; cell() then returns an invalid index.
    return -1;
}

QModelIndex GridLayoutOfParts::cell(int row, int column) const {
    const QAbstractItemModel* model = m_view->model();
    if (!model || row < 0)
        return {};
    const int modelRow = m_table ? row : treeRowToModel(row);
    return modelRow < 0 ? QModelIndex() : model->index(modelRow, column, m_view->rootIndex());
}

int GridLayoutOfParts::rowOf(const QModelIndex& index) const {
    if (!index.isValid() || m_table)
        return index.isValid() ? index.row() : -1;
    const auto* tree = static_cast<const QTreeView*>(m_view);
    if (tree->isRowHidden(index.row(), m_view->rootIndex()))
        return -1;
    int shown = 0;
    // Counts the shown rows above the index, which makes this the inverse of treeRowToModel.
    for (int modelRow = 0; modelRow < index.row(); ++modelRow)
        shown += tree->isRowHidden(modelRow, m_view->rootIndex()) ? 0 : 1;
    return shown;
}

int GridLayoutOfParts::partOfCell(int row, int column) const {
    // Example with 4 columns, row 0, column 2. In a table it is part 1 × 5 + 2 + 1 = 8, after the
    // corner, the four headings and row 0's heading. In a tree it is 1 × 4 + 2 = 6.
    return m_table ? (row + 1) * (columns() + 1) + column + 1 : (row + 1) * columns() + column;
}

int GridLayoutOfParts::partOfColumnHeading(int column) const {
    // Part 0 of a table is the corner, so a table's headings start at 1.
    return m_table ? column + 1 : column;
}

bool GridLayoutOfParts::isColumnShown(int column) const {
    const QHeaderView* header = columnHeader(m_view);
    // Without a column header, every column counts as hidden.
    return header && !header->isSectionHidden(column);
}

GridPart::GridPart(QAbstractItemView* view, Kind kind, int section, const QModelIndex& cell)
    : m_view(view), m_kind(kind), m_section(section), m_cell(cell) {}

bool GridPart::isValid() const {
    // A cell turns invalid once its persistent index is lost with its row. Any part turns invalid
    // once its view is deleted.
    return m_view && (m_kind != Kind::Cell || m_cell.isValid());
}

QWindow* GridPart::window() const {
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* GridPart::parent() const {
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString GridPart::text(QAccessible::Text kind) const {
    if (!isValid() || (kind != QAccessible::Name && kind != QAccessible::Description))
        return {};
    const int role = kind == QAccessible::Name ? Qt::AccessibleTextRole : Qt::AccessibleDescriptionRole;
    // A name given for screen readers wins; else what the part shows.
    const auto said = [&](const auto& read) {
        const QString given = read(role);
        // Only the name falls back to the display text; an empty description stays empty.
        return given.isEmpty() && kind == QAccessible::Name ? read(Qt::DisplayRole) : given;
    };
    switch (m_kind) {
    case Kind::Cell:
        return said([this](int asked) { return m_cell.data(asked).toString(); });
    case Kind::ColumnHeading:
        return said([this](int asked) { return headingText(m_view, m_section, Qt::Horizontal, asked); });
    case Kind::RowHeading:
        return said([this](int asked) { return headingText(m_view, m_section, Qt::Vertical, asked); });
    case Kind::Corner:
        // Named as the corner's button is (ControlNames).
        if (kind == QAccessible::Name) {
            // The first direct child button of the view is taken as the corner's button. With
            // none, the name is empty.
            const auto corners = m_view->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
            return corners.isEmpty() ? QString() : corners.first()->accessibleName();
        }
        break;
    }
    return {};
}

QRect GridPart::rect() const {
    if (!isValid())
        return {};
    switch (m_kind) {
    case Kind::Cell: {
        // visualRect is in viewport coordinates, so it is moved by the viewport's screen origin.
        // An invalid rect stays invalid, and state() then reports the cell invisible.
        const QRect local = m_view->visualRect(m_cell);
        return local.isValid() ? local.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0))) : QRect();
    }
    case Kind::ColumnHeading:
        return sectionRect(columnHeader(m_view), m_section);
    case Kind::RowHeading:
        return sectionRect(rowHeader(m_view), m_section);
    case Kind::Corner: {
        const QHeaderView* across = columnHeader(m_view);
        const QHeaderView* down = rowHeader(m_view);
        if (!across || !down || across->isHidden() || down->isHidden())
            return {};
        // The corner sits left of the column header and above the row header. It starts one
        // column-header height above the row header's top and is as wide as the row header.
        return QRect(down->mapToGlobal(QPoint(0, -across->height())), QSize(down->width(), across->height()));
    }
    }
    return {};
}

QAccessible::Role GridPart::role() const {
    switch (m_kind) {
    case Kind::Corner:
        return QAccessible::Pane;
    case Kind::ColumnHeading:
        return QAccessible::ColumnHeader;
    case Kind::RowHeading:
        return QAccessible::RowHeader;
    case Kind::Cell:
        break;
    }
    return GridLayoutOfParts(m_view).isTable() ? QAccessible::Cell : QAccessible::TreeItem;
}

QAccessible::State GridPart::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const QRect where = rect();
    // A heading is hidden with its column or its header; a cell also when it is scrolled away.
    const QRect view(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
    state.invisible =
        !m_view->isVisible() || !where.isValid() || (m_kind == Kind::Cell && !where.intersects(view));
    if (m_kind != Kind::Cell)
        return state;
    const Qt::ItemFlags flags = m_cell.flags();
    state.disabled = !(flags & Qt::ItemIsEnabled);
    // Follows the view's selection mode, not the item's selectable flag.
    state.selectable = m_view->selectionMode() != QAbstractItemView::NoSelection;
    state.selected = isSelected();
    state.focusable = true;
    state.focused = m_view->hasFocus() && m_view->currentIndex() == m_cell;
    // A cell is read-only when its item is not editable, or when the view has no edit trigger at
    // all.
    state.readOnly =
        !(flags & Qt::ItemIsEditable) || m_view->editTriggers() == QAbstractItemView::NoEditTriggers;
    const QVariant check = m_cell.data(Qt::CheckStateRole);
    // Only cells whose model answers CheckStateRole are checkable. Partly checked reads as mixed,
    // not as checked.
    if (check.isValid()) {
        state.checkable = true;
        state.checked = check.toInt() == Qt::Checked;
        state.checkStateMixed = check.toInt() == Qt::PartiallyChecked;
    }
    return state;
}

void* GridPart::interface_cast(QAccessible::InterfaceType type) {
    // Only cells offer the table-cell interface; headings and the corner answer as plain parts.
    if (type == QAccessible::TableCellInterface && m_kind == Kind::Cell)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

bool GridPart::isSelected() const {
    return m_kind == Kind::Cell && m_view && m_view->selectionModel() &&
           m_view->selectionModel()->isSelected(m_cell);
}

QList<QAccessibleInterface*> GridPart::columnHeaderCells() const {
    QAccessibleInterface* grid = parent();
    if (m_kind != Kind::Cell || !grid)
        return {};
    QAccessibleInterface* heading =
        grid->child(GridLayoutOfParts(m_view).partOfColumnHeading(m_cell.column()));
    return heading ? QList<QAccessibleInterface*>{heading} : QList<QAccessibleInterface*>{};
}

QList<QAccessibleInterface*> GridPart::rowHeaderCells() const {
    const GridLayoutOfParts parts(m_view);
    QAccessibleInterface* grid = parent();
    if (m_kind != Kind::Cell || !grid || !parts.isTable())
        return {};
    // A table row's heading is the first part of that row, (row + 1) × (columns + 1): row 2 of 4
    // columns is part 15. Trees have no row headings.
    QAccessibleInterface* heading = grid->child((m_cell.row() + 1) * (parts.columns() + 1));
    return heading ? QList<QAccessibleInterface*>{heading} : QList<QAccessibleInterface*>{};
}

int GridPart::columnIndex() const {
    if (m_kind != Kind::Cell || !m_view)
        return -1;
    // Counted among the shown columns only.
    const GridLayoutOfParts parts(m_view);
    // A cell of a hidden column has no position among the shown columns.
    if (!parts.isColumnShown(m_cell.column()))
        return -1;
    int shown = 0;
    // Example: with columns 0, 2 and 3 shown and column 1 hidden, a cell in column 3 gets index 2.
    for (int column = 0; column < m_cell.column(); ++column)
        shown += parts.isColumnShown(column) ? 1 : 0;
    return shown;
}

int GridPart::rowIndex() const {
    // Follows the parts' row count: the model row in a table, the position among shown rows in a
    // tree, and -1 for a hidden tree row.
    return m_kind == Kind::Cell && m_view ? GridLayoutOfParts(m_view).rowOf(m_cell) : -1;
}

} // namespace despachos
