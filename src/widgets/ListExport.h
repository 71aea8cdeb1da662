#pragma once

// Every list and grid of the program exports to an Excel workbook: Ctrl+E while the focus is in
// it, or "Exportar a Excel…" in its context menu. The window base offers it on every list of a
// window when the window is first shown, so that no window has to ask for it:
//
//     OfferListExport(window);          // AppWindow does this; a list needs nothing of its own
//     LeaveRightButton(list);           // its right button opens the window's own menu
//
// The workbook holds the rows as the list shows them: its headings (without a filter's marker),
// then the rows left after its filters, in the order shown, the columns in the order shown and
// hidden ones left out. Numbers go in as numbers and dates as dates where a whole column reads so
// (see ListSheet), so that the spreadsheet sorts and sums them.

class QAbstractItemView;
class QWidget;

namespace despachos {

class XlsWriter;

// Gives each list and grid inside `window` (not those of drop-downs and other pop-ups) the
// export: the Ctrl+E key and, unless its right button is left to the window, the context menu
// entry. A list already given it is left as it is.
void OfferListExport(QWidget* window);

// The list's right button means something of its own (a window's pop-up menu, the column
// filters): it gets no export entry in a context menu. Ctrl+E still exports it. ReportList and
// CheckGrid say so themselves when a window connects to their right-button signals.
void LeaveRightButton(QAbstractItemView* list);

// Exports the list: says so when the rows do not fit in a sheet, else asks for the file as every
// export does (ExportToAskedFile) and writes it whole, with the busy cursor; a file that cannot be
// written is said so and left as it was.
void ExportList(QAbstractItemView* list);

// The sheet of the list's rows as shown. A column whose every filled cell reads as a number as
// the lists show them ("1,360.80", "-3", "12313"; no leading zero, at most 15 digits) holds
// numbers; one whose every filled cell reads as a date ("05-Mar-2021", "05-Mar-2021 10:15:00
// AM") holds dates, with their time where the list shows one; any other column holds the texts
// shown (SheetCells). A check-mark cell without text holds "X" when it is marked.
XlsWriter ListSheet(const QAbstractItemView& list);

} // namespace despachos
