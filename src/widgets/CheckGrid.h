#pragma once

// The check-box grid: a table view over its own CheckGridModel, with a narrow fixed first column
// (the row headers), cell colours, check-mark cells and rows hidden by the model. Rows and
// columns in its interface are always those of the model, whatever rows are hidden:
//
//     vsData = new CheckGrid(this);
//     vsData->setObjectName("vsData");
//     vsData->gridModel()->setColumns({...});
//     vsData->gridModel()->loadRows(rows, "COLOR");
//     vsData->autoSizeColumns();
//     connect(vsData, &CheckGrid::rightButtonReleased, this, &frmMov_DespachosAdd::filtros);
//
// A click on a check-mark cell, or Space on one, toggles its mark. The Menu key and Shift+F10 act
// as the right button on the cursor cell. Enter, Esc and the other function keys are left to the
// window (onKey).

#include <QTableView>

class QSortFilterProxyModel;

namespace despachos {

class CheckGridModel;

class CheckGrid : public QTableView {
    Q_OBJECT

public:
    explicit CheckGrid(QWidget* parent = nullptr);

    // The grid's data; owned by the grid.
    CheckGridModel* gridModel() const { return m_model; }

    // Sizes the columns firstColumn..lastColumn (-1: up to the last) to their header and their
    // texts. The texts are measured on a sample of rows (the first ones, the last ones and rows
    // spread evenly between), so that sizing costs the same for a hundred rows or a hundred
    // thousand. Hidden columns stay hidden.
    void autoSizeColumns(int firstColumn = 0, int lastColumn = -1);

    // The cursor cell; -1 when there is none.
    int currentRow() const;
    int currentColumn() const;
    // Puts the cursor on the cell and scrolls to it; false (nothing changes) for a hidden row or
    // a cell outside the grid.
    bool setCurrentCell(int row, int column);

    // The cell at a point of the viewport; -1 where there is no row or no column.
    int modelRowAt(const QPoint& viewportPoint) const;
    int modelColumnAt(const QPoint& viewportPoint) const;
    // Where the cell is drawn, in viewport coordinates; empty for a hidden or unknown cell.
    QRect cellRect(int row, int column) const;

signals:
    // A left click released on the cell it was pressed on (a check-mark cell has been toggled).
    void cellClicked(int row, int column);
    // The right button released over the grid, with the cell under the mouse: row -1 over the
    // header row or below the last row, column -1 over the fixed first column or past the last.
    // The Menu key and Shift+F10 give the cursor cell, at its lower left corner.
    void rightButtonReleased(int row, int column, const QPoint& globalPosition);

protected:
    // A window listening to the right button has a meaning of its own for it (LeaveRightButton).
    void connectNotify(const QMetaMethod& signal) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColumnLayout();
    QModelIndex modelIndexAt(const QPoint& viewportPoint) const;

    CheckGridModel* m_model = nullptr;
    // Leaves out the rows the model hides; the grid's interface never shows its rows.
    QSortFilterProxyModel* m_visible = nullptr;
    int m_pressedRow = -1;
    int m_pressedColumn = -1;
};

} // namespace despachos
