#pragma once

// What the column filter dialog works on, set by the window that owns the grid just before it
// opens the dialog: the grid, and the cell under the mouse when the filter menu was asked for
// (rows and columns of the grid's model; -1 for the header row or the fixed first column).
// Process-wide, one at a time; the next window that filters overwrites it.
//
//     FilterTarget& target = filterTarget();
//     target.FilterGrid = vsData;
//     target.FilterColumn = column;
//     target.FilterRow = row;

#include "platform/CheckGrid.h"

#include <QPointer>

namespace despachos {

struct FilterTarget {
    QPointer<CheckGrid> FilterGrid;
    int FilterColumn = -1;
    int FilterRow = -1;
};

FilterTarget& filterTarget();

} // namespace despachos
