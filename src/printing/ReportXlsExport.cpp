#include "printing/ReportXlsExport.h"

#include "printing/SheetCells.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace despachos {

namespace {

// The texts of one line that stand in one column: a number or a date typed as such when it stands
// alone, else the texts joined.
void writeCell(XlsWriter& sheet, int row, int column, const ReportDocument& document,
               const std::vector<ReportDrawItem>& items) {
    const ReportDrawItem& only = items.front();
    if (items.size() == 1 && (only.flags & ReportDrawItem::Numeric)) {
        WriteShownCell(sheet, row, column, document.text(only), CellKind::Number);
        return;
    }
    if (items.size() == 1 && (only.flags & ReportDrawItem::Date)) {
        const QString text = document.text(only);
        if (!WriteShownDate(sheet, row, column, document.dateValue(only), ShowsTime(text)))
            sheet.setText(row, column, text);
        return;
    }
    QStringList texts;
    for (const ReportDrawItem& item : items)
        texts.append(document.text(item));
    sheet.setText(row, column, texts.join(QLatin1Char(' ')));
}

} // namespace

XlsWriter ReportXlsExport::toSheet(const ReportDocument& document, const QString& sheetName, int* lines,
                                   int* columns) {
    std::set<qint32> lefts;
    for (int page = 0; page < document.pageCount(); ++page) {
        for (const ReportDrawItem& item : document.items(page)) {
            if (item.kind == ReportDrawItem::Text && !document.text(item).isEmpty())
                lefts.insert(item.x);
        }
    }
    std::map<qint32, int> columnOf;
    for (qint32 left : lefts)
        columnOf.emplace(left, int(columnOf.size()));

    XlsWriter sheet(sheetName);
    int row = 0;
    for (int page = 0; page < document.pageCount(); ++page) {
        // Lines of the page, top to bottom; each holds its texts by column.
        std::map<qint32, std::map<int, std::vector<ReportDrawItem>>> pageLines;
        for (const ReportDrawItem& item : document.items(page)) {
            if (item.kind == ReportDrawItem::Text && !document.text(item).isEmpty())
                pageLines[item.y][columnOf[item.x]].push_back(item);
        }
        for (const auto& [top, cells] : pageLines) {
            Q_UNUSED(top);
            for (const auto& [column, items] : cells)
                writeCell(sheet, row, column, document, items);
            ++row;
        }
    }
    if (lines)
        *lines = row;
    if (columns)
        *columns = int(columnOf.size());
    return sheet;
}

bool ReportXlsExport::save(const ReportDocument& document, const QString& path, QString* error) {
    int lines = 0;
    int columns = 0;
    const XlsWriter sheet = toSheet(document, QStringLiteral("Hoja1"), &lines, &columns);
    if (lines > XlsWriter::MaxRows || columns > XlsWriter::MaxColumns) {
        if (error)
            *error =
                QStringLiteral("El reporte tiene más filas o columnas de las que admite una hoja de Excel "
                               "(%1 filas, %2 columnas).")
                    .arg(XlsWriter::MaxRows)
                    .arg(XlsWriter::MaxColumns);
        return false;
    }
    return sheet.save(path, error);
}

} // namespace despachos
