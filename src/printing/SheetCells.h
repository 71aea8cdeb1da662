#pragma once

// The cells of a workbook made from what the program shows: a list's cells, a report's printed
// texts, a view's figures. A number goes in as the number shown (rounded as shown, "4,734.50" is
// 4734.5) and a date as a date, so that the spreadsheet sorts and sums them and holds what the
// reader saw. Every export writes its cells through these, so they all type a cell alike.

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace despachos {

class XlsWriter;

enum class CellKind { Text, Number, Date };

// A number as the program shows them: a point for decimals, commas between thousands ("1,360.80",
// "-3", "12313"); no leading zero and at most 15 digits, so that codes stay texts.
std::optional<double> ShownNumber(const QString& text);

// What a column of shown texts holds: numbers when every filled one reads as a number, dates when
// every one reads as a date ("05-Mar-2021", "05-Mar-2021 10:15:00 AM"), else texts.
CellKind ShownColumnKind(const std::vector<QString>& texts);

// Writes a shown text as a cell of its kind; an empty text leaves the cell empty, and a text that
// is not of the kind (or a date the workbook cannot hold) stays the text it is.
void WriteShownCell(XlsWriter& sheet, int row, int column, const QString& text, CellKind kind);

// A date shown by the program with its value at hand: the date alone, or with its time where the
// shown text has one. False when the workbook cannot hold it as a date (the caller keeps the text).
bool WriteShownDate(XlsWriter& sheet, int row, int column, const QDateTime& value, bool withTime);

// Whether a shown date carries its time ("05-Mar-2021 10:15 AM").
bool ShowsTime(const QString& text);

} // namespace despachos
