#pragma once

// The read-only grids of the console windows: one header row, a narrow row-header column, whole
// rows selected, no cell ever edited:
//
//     vsData = RecordGrid(this, {"Numero", "Fecha", "Descripcion", "CD"});
//     int row = AppendGridRow(vsData, {idCarga, fecha, descripcion, centro},
//     IntegerValue(rows.value("IdCarga"))); std::optional<qint64> id = CurrentRowKey(vsData); QString
//     description = CurrentCellText(vsData, 2);

#include <QStringList>
#include <optional>

class QTableWidget;
class QWidget;

namespace despachos {

// Named "vsData".
QTableWidget* RecordGrid(QWidget* parent, const QStringList& headers);
// Appends a row with the texts in columns 0, 1, ... and, when given, the number the row stands
// for as the database gave it (kept by the row, never read back from a text); returns the row.
int AppendGridRow(QTableWidget* grid, const QStringList& texts, std::optional<qint64> key = std::nullopt);
// The text of `column` in the current row; empty when no data row is current.
QString CurrentCellText(const QTableWidget* grid, int column);
// Keeps `key` as the number the row stands for (the row's first cell must exist).
void SetRowKey(QTableWidget* grid, int row, std::optional<qint64> key);
// The number the row was given; none outside the grid or when it has none.
std::optional<qint64> RowKey(const QTableWidget* grid, int row);
// The same for the current row.
std::optional<qint64> CurrentRowKey(const QTableWidget* grid);

} // namespace despachos
