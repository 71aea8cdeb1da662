#pragma once

// The read-only grids of the console windows: one header row, a narrow row-header column, whole
// rows selected, no cell ever edited:
//
//     vsData = RecordGrid(this, {"Numero", "Fecha", "Descripcion", "CD"});
//     int row = AppendGridRow(vsData, {idCarga, fecha, descripcion, centro});
//     QString id = CurrentCellText(vsData, 0);

#include <QStringList>

class QTableWidget;
class QWidget;

namespace despachos {

// Named "vsData".
QTableWidget* RecordGrid(QWidget* parent, const QStringList& headers);
// Appends a row with the texts in columns 0, 1, ...; returns the row.
int AppendGridRow(QTableWidget* grid, const QStringList& texts);
// The text of `column` in the current row; empty when no data row is current.
QString CurrentCellText(const QTableWidget* grid, int column);

} // namespace despachos
