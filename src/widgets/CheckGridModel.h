#pragma once

// The data of the check-box grid: cells with the value they were filled with and the text they
// show, check marks, a background colour per cell, and hidden rows. A window names its columns
// with an enum of its own and describes them once:
//
//     enum Col { ColIdCliente, ColSeleccionar, ColSerie, ColNumero, ColFecha, ... };
//     using Kind = CheckGridModel::ColumnKind;
//     grid->setColumns({{.heading = "IdCliente", .field = "IdCliente", .hidden = true},
//                       {.heading = "Selecionar", .kind = Kind::Check},
//                       {.heading = "Fecha Emision", .kind = Kind::Date, .field = "Fecha",
//                        .format = "dd-MMM-yyyy", .alignment = Qt::AlignCenter},
//                       ...});
//     grid->loadRows(rows, "COLOR");   // every result row at once, each painted from COLOR
//
// Rows are loaded in bulk and the views hear one reset, so that tens of thousands of rows fill
// at once; a loaded cell is read from the result and formatted when it is first asked for (the
// rows on screen, a filtered column), so a long list costs little more than its result. Hidden rows belong to
// the model, not to a view: a filter hides them here and every view leaves them out; they still count as rows
// (marks, row count).

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace despachos {

class RowSet;

class CheckGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The value a cell was filled with, before it was formatted for showing (a date stays a
    // date), so that nothing has to read a value back from its shown text.
    static constexpr int RawValueRole = Qt::UserRole + 1;

    // What a column holds, as the column filter sees it.
    enum class ColumnKind { Other, Text, Date, Check };

    // Every member has a default, so that a window names only what its column needs.
    struct Column {
        QString heading{};
        ColumnKind kind = ColumnKind::Text;
        // The result column loadRows() fills it from; empty: the column stays empty.
        QString field{};
        // Format() pattern of the shown text; empty: the value's own text.
        QString format{};
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        bool hidden = false;
    };

    explicit CheckGridModel(QObject* parent = nullptr);

    // Sets the columns and empties the grid.
    void setColumns(QList<Column> columns);
    // The column's description; an empty one of kind Other outside the grid.
    const Column& column(int column) const;
    ColumnKind columnKind(int column) const { return this->column(column).kind; }
    QString headerText(int column) const { return this->column(column).heading; }
    void setHeaderText(int column, const QString& text);

    // Empties the grid; the columns stay.
    void clearRows();

    // Replaces the rows with one row per result row, read to the end in the order returned: each
    // column with a source gets that result column's value, shown through its format; check
    // columns start unmarked. With `colorColumn` every cell of a row gets the row's colour
    // (ColorFromDb). A failure while reading (already shown) keeps the rows read until then.
    // Returns the number of rows.
    int loadRows(RowSet& rows, const QString& colorColumn = QString());

    // Filling by hand: beginLoad() empties the grid, then rows are appended and cells set
    // without a word to the views, which hear one reset at endLoad().
    void beginLoad(int expectedRows = 0);
    void endLoad();
    // Appends an empty row (outside a load the views are told at once); returns its position.
    int appendRow();

    // NULL, empty text, unmarked, no colour, not hidden: outside the grid.
    QVariant value(int row, int column) const;
    // The shown text; empty for a check column.
    QString text(int row, int column) const;
    void setValue(int row, int column, const QVariant& value, const QString& text);
    // A cell whose value is its text.
    void setText(int row, int column, const QString& text);

    bool isChecked(int row, int column) const;
    void setChecked(int row, int column, bool checked);
    void toggleChecked(int row, int column);
    // The rows whose cell in `column` is checked, top to bottom, hidden rows included.
    QList<int> checkedRows(int column) const;
    // Checks the cell in `column` of every row that is not hidden; returns how many rows that is.
    int checkVisibleRows(int column);

    // An invalid colour: the cell has its usual background.
    QColor cellColor(int row, int column) const;
    void setCellColor(int row, int column, const QColor& color);
    // Paints the cells firstColumn..lastColumn of the row (lastColumn -1: up to the last).
    void setRowColor(int row, const QColor& color, int firstColumn = 0, int lastColumn = -1);

    bool isRowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    // Asks `hide` about every row that is not hidden yet and hides those it answers yes for; a
    // hidden row is never shown again here. Returns the number of rows hidden now.
    int hideRowsWhere(const std::function<bool(int row)>& hide);
    void showAllRows();
    int hiddenRowCount() const { return m_hiddenCount; }
    int visibleRowCount() const { return m_rowCount - m_hiddenCount; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // Rows were hidden or shown again (the cells themselves did not change).
    void hiddenRowsChanged();

private:
    struct Cell {
        QVariant value;
        QString text;
        QRgb color = 0;       // alpha 0: no colour of its own
        bool pending = false; // value and text still in the loaded result
    };
    // The result of the last load, with what each column reads from it.
    struct Source;

    bool contains(int row, int column) const;
    // The cell as stored: its colour and mark, never a pending value.
    Cell& slot(int row, int column) {
        return m_cells[size_t(row) * size_t(m_columns.size()) + size_t(column)];
    }
    const Cell& slot(int row, int column) const {
        return m_cells[size_t(row) * size_t(m_columns.size()) + size_t(column)];
    }
    // The cell with its value and text, read from the loaded result the first time.
    const Cell& cell(int row, int column) const;
    void cellChanged(int row, int column, const QList<int>& roles);
    void forgetSource();

    QList<Column> m_columns;
    // Mutable: reading a pending cell fills it in.
    mutable std::vector<Cell> m_cells;
    std::shared_ptr<Source> m_source;
    std::vector<bool> m_hidden;
    int m_rowCount = 0;
    int m_hiddenCount = 0;
    bool m_loading = false;
};

} // namespace despachos
