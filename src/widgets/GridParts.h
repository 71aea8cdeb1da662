#pragma once

// The parts of a list or grid as a screen reader finds them (GridAccessible.h): the corner of a
// grid, the column and row headings, and the cells. A part is told where it lies by Qt's numbering
// of the view's parts, which Qt's focus and selection reports use:
//
//   - a table view (QTableWidget, CheckGrid): the corner, the column headings, then each row as its
//     heading followed by its cells: part (row + 1) * (columns + 1) + column + 1;
//   - a tree view (ReportList): the column headings, then each shown row's cells:
//     part (shown row + 1) * columns + column.
//
// Columns are the model's, hidden ones included; a hidden column's heading and cells are invisible.

#include <QAccessible>
#include <QPersistentModelIndex>
#include <QPointer>

class QAbstractItemView;

namespace despachos {

// Qt's numbering of a view's parts, and the model's rows and columns behind it.
class GridLayoutOfParts {
public:
    explicit GridLayoutOfParts(const QAbstractItemView* view);

    bool isTable() const { return m_table; }
    int columns() const;
    // Rows as the parts count them: every row of a table; the shown rows of a tree.
    int rows() const;
    int partCount() const;
    // The model index of the cell in `row` (as counted here) and `column`.
    QModelIndex cell(int row, int column) const;
    // The row as counted here of a model index; -1 for a row a tree does not show.
    int rowOf(const QModelIndex& index) const;
    int partOfCell(int row, int column) const;
    int partOfColumnHeading(int column) const;
    bool isColumnShown(int column) const;

private:
    int treeRowToModel(int row) const;

    const QAbstractItemView* m_view;
    bool m_table;
};

// One part of a list or grid.
class GridPart : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    enum class Kind { Corner, ColumnHeading, RowHeading, Cell };

    // `section` is the column of a column heading, the row of a row heading; `cell` the model
    // index of a cell.
    GridPart(QAbstractItemView* view, Kind kind, int section, const QModelIndex& cell = {});

    Kind kind() const { return m_kind; }
    int section() const { return m_section; }
    QModelIndex cellIndex() const { return m_cell; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<QAbstractItemView> m_view;
    Kind m_kind;
    int m_section;
    QPersistentModelIndex m_cell;
};

} // namespace despachos
