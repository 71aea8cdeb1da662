/*
 * Types shown texts for a workbook. ShownNumber decides whether a text is a number as the program
 * prints it, and ShownColumnKind applies that test and the date parser to a whole column. The two
 * writers then place a cell of the chosen kind, keeping the text wherever typing fails.
 */
#include "printing/SheetCells.h"

#include "core/Format.h"
#include "printing/XlsWriter.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace despachos {

namespace {

// The most digits a number cell keeps exactly; longer digit strings (codes, account numbers)
// stay texts.
constexpr int MaxNumberDigits = 15;

} // namespace

std::optional<double> ShownNumber(const QString& text) {
    static const QRegularExpression number(u"^-?(?:0|[1-9]\\d{0,2}(?:,\\d{3})+|[1-9]\\d*)(?:\\.\\d+)?$"_s);
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    // Counts the digits on both sides of the point, so "1,234.56" has 6; the sign, the commas and
    // the point do not count.
    const auto digits = std::count_if(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.isDigit(); });
    if (digits > MaxNumberDigits)
        return std::nullopt;
    // Commas are removed before conversion: "12,000" becomes 12000.
    return QString(trimmed).remove(u',').toDouble();
}

bool ShowsTime(const QString& text) {
    return text.contains(u':');
}

CellKind ShownColumnKind(const std::vector<QString>& texts) {
    bool numbers = true;
    bool dates = true;
    bool filled = false;
    for (const QString& text : texts) {
        if (text.trimmed().isEmpty())
            continue;
        filled = true;
        numbers = numbers && ShownNumber(text).has_value();
        dates = dates && ParseDate(text).isValid();
        // Once neither kind can hold, later texts cannot change the answer, so the scan stops.
        if (!numbers && !dates)
            return CellKind::Text;
    }
    if (!filled)
        return CellKind::Text;
    // A column where every text reads as both a number and a date counts as numbers.
    return numbers ? CellKind::Number : CellKind::Date;
}

void WriteShownCell(XlsWriter& sheet, int row, int column, const QString& text, CellKind kind) {
    if (text.trimmed().isEmpty())
        return;
    bool written = false;
    if (kind == CellKind::Number) {
        if (const std::optional<double> value = ShownNumber(text))
            written = sheet.setNumber(row, column, *value);
    } else if (kind == CellKind::Date) {
        written = ShowsTime(text) ? sheet.setDateTime(row, column, ParseDateTime(text))
                                  : sheet.setDate(row, column, ParseDate(text));
    }
    if (!written)
        sheet.setText(row, column, text);
}

bool WriteShownDate(XlsWriter& sheet, int row, int column, const QDateTime& value, bool withTime) {
    if (!value.isValid())
        return false;
    return withTime ? sheet.setDateTime(row, column, value) : sheet.setDate(row, column, value.date());
}

} // namespace despachos
