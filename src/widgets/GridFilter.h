#pragma once

// The column filters of the check-box grid, as the filter dialog applies them and the windows
// that own such a grid clear them. A filter only ever hides rows, so filters on several
// columns narrow the grid further; the rows come back when the window reloads its grid. A
// filtered column's header starts with the marker "[F]".

#include <QDate>
#include <QString>

namespace despachos {

class CheckGridModel;

enum class CheckChoice {
    Neither,   // hide nothing
    Checked,   // keep the rows whose cell is checked
    Unchecked, // keep the rows whose cell is not checked
};

struct ColumnFilter {
    // Date columns: the rows whose date lies between the two, both ends included.
    QDate from;
    QDate to;
    // Text columns: the rows whose text, without the spaces around it, holds this text (also
    // without its spaces) exactly, capitals and all. Empty: hide nothing.
    QString text;
    // Check-mark columns.
    CheckChoice check = CheckChoice::Neither;
};

// The prefix of a filtered column's header.
QString FilterMarker();

// Hides the rows whose cell in `column` does not match, by the kind of the column: a date cell
// that does not read as a date is hidden; a column of any other kind hides nothing. Rows hidden
// before stay hidden. Then the column's header gets the marker, once. Returns the number of
// rows hidden now.
int ApplyColumnFilter(CheckGridModel& grid, int column, const ColumnFilter& filter);

// Puts the marker in front of the column's header unless it is already there.
void MarkFilteredColumn(CheckGridModel& grid, int column);

// Takes the marker off every header that starts with it ("Limpiar Filtros"; the window then
// reloads its rows).
void ClearFilterMarks(CheckGridModel& grid);

// The date a cell holds: its value when that is a date, else its text read as a date; a null
// date when it holds none.
QDate CellDate(const CheckGridModel& grid, int row, int column);

} // namespace despachos
