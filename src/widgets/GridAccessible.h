#pragma once

// The program's lists and grids as a screen reader finds them: a table of the columns a person
// sees. Left to itself Qt exposes every column of the model as a column of the table, the hidden
// ones too (the codes, weights and flags kept beside the rows). Here the table's columns, their
// headings and cells are the shown ones; the cells and headings of a hidden column stay among the
// table's parts only as a hidden control stays among a window's, marked invisible, so that Qt's
// focus and selection reports, which count every column of the model, still point at their cell:
//
//     ExposeShownColumnsOnly();    // once; AppWindow does it for every window
//
// It covers the report-style list (ReportList), the record grids (QTableWidget) and the check-box
// grid (CheckGrid).

namespace despachos {

void ExposeShownColumnsOnly();

} // namespace despachos
