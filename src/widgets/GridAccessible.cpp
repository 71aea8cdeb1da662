/*
 * Gives screen readers a table of a list or grid that shows only its shown columns.
 * ExposeShownColumnsOnly installs a factory that wraps ReportList, CheckGrid and QTableWidget
 * views; each child is a GridPart built for a flat part number that kindOf, sectionOf and cellOf
 * decode. Parts are registered in Qt's accessibility cache and kept in two hashes, so one number
 * hands back one object until the model changes or the wrapper goes, which deletes them all.
 */
#include "widgets/GridAccessible.h"

#include "widgets/CheckGrid.h"
#include "widgets/GridParts.h"
#include "widgets/ReportList.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QHash>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>

namespace despachos {

namespace {

// A list or grid: a table of its shown columns, over Qt's numbering of its parts.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // A QTableView is reported as a table; any other view as a tree.
    explicit GridAccessible(QAbstractItemView* view)
        : QAccessibleWidget(view, qobject_cast<QTableView*>(view) ? QAccessible::Table : QAccessible::Tree) {}
    // Deletes every registered part so none outlives this wrapper in Qt's cache.
    ~GridAccessible() override { forgetParts(); }
    GridAccessible(const GridAccessible&) = delete;
    GridAccessible& operator=(const GridAccessible&) = delete;

    // Answers the table-interface query with itself, so tools can ask for rows, columns and
    // selection.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Counts every part, headings and hidden columns included; the table interface below counts
    // shown columns only.
    int childCount() const override { return parts().partCount(); }

    // A fresh part is built each call and compared with the cached one at that number: a match
    // returns the cached one, while a different kind, section or cell means the layout moved, so
    // the stale part is deleted and replaced.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto* made = new GridPart(view(), kindOf(index), sectionOf(index), cellOf(index));
        // A part already handed out for the same place is handed out again.
        if (const auto known = m_parts.constFind(index); known != m_parts.constEnd()) {
            auto* kept = static_cast<GridPart*>(QAccessible::accessibleInterface(known.value()));
            if (kept && kept->kind() == made->kind() && kept->section() == made->section() &&
                kept->cellIndex() == made->cellIndex()) {
                delete made;
                return kept;
            }
            forgetPart(index);
        }
        // Registering gives ownership to Qt's cache; the id lets forgetPart delete it, and
        // m_indexes answers indexOfChild without a search.
        m_parts.insert(index, QAccessible::registerAccessibleInterface(made));
        m_indexes.insert(made, index);
        return made;
    }

    int indexOfChild(const QAccessibleInterface* part) const override { return m_indexes.value(part, -1); }

    QAccessibleInterface* childAt(int x, int y) const override {
        // x and y are screen coordinates, mapped into the viewport before the hit test.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? cell(index) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        // Nothing inside has focus unless the view has it; then it is the current cell.
        return view()->hasFocus() ? cell(view()->currentIndex()) : nullptr;
    }

    // The table of the shown columns.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    int columnCount() const override { return int(shownColumns().size()); }
    int rowCount() const override { return parts().rows(); }

    // column is a position among shown columns: with model columns 0 and 2 shown, column 1 is
    // model column 2.
    QAccessibleInterface* cellAt(int row, int column) const override {
        const QList<int> shown = shownColumns();
        if (column < 0 || column >= shown.size())
            return nullptr;
        return cell(parts().cell(row, shown[column]));
    }

    // The description is the heading part's name; an out-of-range column gives empty text.
    QString columnDescription(int column) const override {
        const QList<int> shown = shownColumns();
        QAccessibleInterface* heading = column >= 0 && column < shown.size()
                                            ? child(parts().partOfColumnHeading(shown[column]))
                                            : nullptr;
        return heading ? heading->text(QAccessible::Name) : QString();
    }

    // Only table views have vertical header text; other views give none.
    QString rowDescription(int row) const override {
        const QAbstractItemModel* model = view()->model();
        if (!model || !parts().isTable())
            return {};
        return model->headerData(row, Qt::Vertical).toString();
    }

    int selectedCellCount() const override { return int(selectedCells().size()); }

    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        if (!view()->selectionModel())
            return cells;
        for (const QModelIndex& index : view()->selectionModel()->selectedIndexes()) {
            // Selected cells in hidden columns are left out.
            if (QAccessibleInterface* found = parts().isColumnShown(index.column()) ? cell(index) : nullptr)
                cells.append(found);
        }
        return cells;
    }

    int selectedColumnCount() const override { return int(selectedColumns().size()); }

    QList<int> selectedColumns() const override {
        QList<int> columns;
        const QList<int> shown = shownColumns();
        for (int at = 0; at < shown.size(); ++at) {
            if (isColumnSelected(at))
                columns.append(at);
        }
        return columns;
    }

    int selectedRowCount() const override { return int(selectedRows().size()); }

    QList<int> selectedRows() const override {
        QList<int> rows;
        if (!view()->selectionModel())
            return rows;
        for (const QModelIndex& index : view()->selectionModel()->selectedRows()) {
            if (const int row = parts().rowOf(index); row >= 0)
                rows.append(row);
        }
        return rows;
    }

    bool isColumnSelected(int column) const override {
        const QList<int> shown = shownColumns();
        return column >= 0 && column < shown.size() && view()->selectionModel() &&
               view()->selectionModel()->isColumnSelected(shown[column], view()->rootIndex());
    }

    // Checks through model column 0 of the row, whether or not that column is shown.
    bool isRowSelected(int row) const override {
        const QModelIndex first = parts().cell(row, 0);
        return first.isValid() && view()->selectionModel() &&
               view()->selectionModel()->isRowSelected(first.row(), view()->rootIndex());
    }

    // Row and column selection go through select(), which refuses what the view's mode or
    // behaviour forbids.
    bool selectRow(int row) override { return select(parts().cell(row, 0), QItemSelectionModel::Rows, true); }
    bool unselectRow(int row) override {
        return select(parts().cell(row, 0), QItemSelectionModel::Rows, false);
    }

    bool selectColumn(int column) override {
        return select(shownCell(column), QItemSelectionModel::Columns, true);
    }
    bool unselectColumn(int column) override {
        return select(shownCell(column), QItemSelectionModel::Columns, false);
    }

    // Rows and columns came or went: the parts handed out so far may stand elsewhere now.
    void modelChange(QAccessibleTableModelChangeEvent*) override { forgetParts(); }

private:
    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }
    GridLayoutOfParts parts() const { return GridLayoutOfParts(view()); }

    // The model columns the layout reports as shown, in order; their positions are the table
    // interface's column numbers.
    QList<int> shownColumns() const {
        QList<int> shown;
        const GridLayoutOfParts layout = parts();
        for (int column = 0; column < layout.columns(); ++column) {
            if (layout.isColumnShown(column))
                shown.append(column);
        }
        return shown;
    }

    // Row 0 of a shown column, the anchor for selecting or clearing the whole column.
    QModelIndex shownCell(int column) const {
        const QList<int> shown = shownColumns();
        return column >= 0 && column < shown.size() ? parts().cell(0, shown[column]) : QModelIndex();
    }

    // A model index the layout has no row for gives null.
    QAccessibleInterface* cell(const QModelIndex& index) const {
        const int row = parts().rowOf(index);
        return row < 0 ? nullptr : child(parts().partOfCell(row, index.column()));
    }

    // In a table, part 0 is the corner and the next columns parts are column headings; then each
    // row takes columns + 1 parts, a row heading and its cells. Other views have no corner or row
    // headings.
    GridPart::Kind kindOf(int index) const {
        const GridLayoutOfParts layout = parts();
        if (layout.isTable()) {
            const int across = layout.columns() + 1;
            if (index < across)
                return index == 0 ? GridPart::Kind::Corner : GridPart::Kind::ColumnHeading;
            return index % across == 0 ? GridPart::Kind::RowHeading : GridPart::Kind::Cell;
        }
        return index < layout.columns() ? GridPart::Kind::ColumnHeading : GridPart::Kind::Cell;
    }

    // Only headings have a section: in a table of 3 columns, part 4 is the heading of row 0 (4 / 4
    // - 1) and part 2 that of column 1.
    int sectionOf(int index) const {
        const GridLayoutOfParts layout = parts();
        const int across = layout.isTable() ? layout.columns() + 1 : layout.columns();
        switch (kindOf(index)) {
        case GridPart::Kind::ColumnHeading:
            return layout.isTable() ? index - 1 : index;
        case GridPart::Kind::RowHeading:
            return index / across - 1;
        default:
            return -1;
        }
    }

    // With 3 columns, table part 5 is cell (5 / 4 - 1, 5 % 4 - 1) = (0, 0); in a tree, part 7 is
    // cell (7 / 3 - 1, 7 % 3) = (1, 1).
    QModelIndex cellOf(int index) const {
        if (kindOf(index) != GridPart::Kind::Cell)
            return {};
        const GridLayoutOfParts layout = parts();
        if (layout.isTable()) {
            const int across = layout.columns() + 1;
            return layout.cell(index / across - 1, index % across - 1);
        }
        return layout.cell(index / layout.columns() - 1, index % layout.columns());
    }

    // False for an invalid index, no selection model, a view that allows no selection, or a whole
    // row asked of a view that selects columns (or the reverse).
    bool select(const QModelIndex& index, QItemSelectionModel::SelectionFlag whole, bool on) {
        QItemSelectionModel* selection = view()->selectionModel();
        const QAbstractItemView::SelectionMode mode = view()->selectionMode();
        if (!index.isValid() || !selection || mode == QAbstractItemView::NoSelection)
            return false;
        const auto behaviour = view()->selectionBehavior();
        if ((whole == QItemSelectionModel::Rows && behaviour == QAbstractItemView::SelectColumns) ||
            (whole == QItemSelectionModel::Columns && behaviour == QAbstractItemView::SelectRows))
            return false;
        // Deselect clears just that row or column; in single selection a select replaces what was
        // chosen, otherwise it adds to it.
        QItemSelectionModel::SelectionFlags how = whole;
        if (!on)
            how |= QItemSelectionModel::Deselect;
        else if (mode == QAbstractItemView::SingleSelection)
            how |= QItemSelectionModel::ClearAndSelect;
        else
            how |= QItemSelectionModel::Select;
        selection->select(index, how);
        return true;
    }

    // The interface is looked up by its id before the delete, while the id still leads to it.
    void forgetPart(int index) const {
        const QAccessible::Id id = m_parts.take(index);
        m_indexes.remove(QAccessible::accessibleInterface(id));
        QAccessible::deleteAccessibleInterface(id);
    }

    // Both hashes are emptied before the deletes, so neither holds a deleted interface.
    void forgetParts() const {
        const QList<QAccessible::Id> ids = m_parts.values();
        m_parts.clear();
        m_indexes.clear();
        for (const QAccessible::Id id : ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The parts handed out, by their number, and their numbers.
    mutable QHash<int, QAccessible::Id> m_parts;
    mutable QHash<const QAccessibleInterface*, int> m_indexes;
};

// Matches exact class names only, so subclasses are not wrapped; null leaves the object to other
// factories or Qt's own interfaces.
QAccessibleInterface* gridInterface(const QString& className, QObject* object) {
    const bool covered = className == QLatin1String(ReportList::staticMetaObject.className()) ||
                         className == QLatin1String(CheckGrid::staticMetaObject.className()) ||
                         className == QLatin1String(QTableWidget::staticMetaObject.className());
    auto* view = qobject_cast<QAbstractItemView*>(object);
    return covered && view ? new GridAccessible(view) : nullptr;
}

} // namespace

// Installs the factory at most once however often it is called.
void ExposeShownColumnsOnly() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(gridInterface);
    }
}

} // namespace despachos
