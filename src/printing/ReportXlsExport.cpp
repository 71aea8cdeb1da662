/*
 * Turns laid-out pages into sheet cells. addPage groups a page's non-empty texts by top edge and
 * then by left edge, numbers each new left edge in the order it is first met, and writes one row
 * per top edge. Page-count texts met while the run is unfinished are held back; finish() writes
 * them and then reorders the columns by left edge. Both save paths check that the sheet fits
 * before writing it: one reads pages already in the document, the other takes each page as the run
 * lays it out.
 */
#include "printing/ReportXlsExport.h"

#include "printing/Report.h"
#include "printing/ReportPdfRun.h"
#include "printing/SheetCells.h"

#include <vector>

namespace despachos {

namespace {

// The texts of one line that stand in one column: a number or a date typed as such when it stands
// alone, else the texts joined.
void writeCell(XlsWriter& sheet, int row, int column, const ReportDocument& document,
               const std::vector<ReportDrawItem>& items) {
    // items is never empty here, since each entry of a page's line map holds at least one item and
    // finish passes exactly one.
    const ReportDrawItem& only = items.front();
    // Only a lone number keeps its numeric type; two numbers at the same left edge are joined as
    // text.
    if (items.size() == 1 && (only.flags & ReportDrawItem::Numeric)) {
        WriteShownCell(sheet, row, column, document.text(only), CellKind::Number);
        return;
    }
    if (items.size() == 1 && (only.flags & ReportDrawItem::Date)) {
        const QString text = document.text(only);
        // A date the workbook cannot hold falls back to the printed text.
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

ReportSheet::ReportSheet(const QString& sheetName) : m_sheet(sheetName) {}

void ReportSheet::addPage(const ReportDocument& document, int page) {
    // Lines of the page, top to bottom; each holds its texts by left edge.
    std::map<qint32, std::map<qint32, std::vector<ReportDrawItem>>> pageLines;
    for (const ReportDrawItem& item : document.items(page)) {
        // Page-count texts pass even when empty; every other empty text is dropped.
        if (item.kind == ReportDrawItem::Text &&
            ((item.flags & ReportDrawItem::PageCount) || !document.text(item).isEmpty()))
            pageLines[item.y][item.x].push_back(item);
    }
    for (const auto& [top, cells] : pageLines) {
        Q_UNUSED(top);
        for (const auto& [left, items] : cells) {
            // try_emplace keeps an edge's first number: with edges met as 900, 200, 900, they get
            // columns 0, 1, 0.
            const int column = m_columnOf.try_emplace(left, int(m_columnOf.size())).first->second;
            // The page count of a run still under way is written once the run is complete.
            if (items.size() == 1 && (items.front().flags & ReportDrawItem::PageCount) &&
                !document.isComplete())
                m_pageCounts.push_back({m_lines, column, items.front()});
            else
                writeCell(m_sheet, m_lines, column, document, items);
        }
        // The row counter advances once per distinct top edge, so successive pages follow one
        // another down the sheet.
        ++m_lines;
    }
}

XlsWriter ReportSheet::finish(const ReportDocument& document) {
    for (const PageCount& count : m_pageCounts)
        writeCell(m_sheet, count.line, count.column, document, {count.item});
    m_pageCounts.clear();
    // inOrder maps each first-met number to its rank by left edge: met as 900 (0) and then 200
    // (1), the map walks 200 first, so inOrder becomes {1, 0}.
    std::vector<int> inOrder(m_columnOf.size());
    int column = 0;
    for (const auto& [left, firstMet] : m_columnOf) {
        Q_UNUSED(left);
        inOrder[size_t(firstMet)] = column++;
    }
    m_sheet.reorderColumns(inOrder);
    return std::move(m_sheet);
}

XlsWriter ReportXlsExport::toSheet(const ReportDocument& document, const QString& sheetName, int* lines,
                                   int* columns) {
    ReportSheet sheet(sheetName);
    for (int page = 0; page < document.pageCount(); ++page)
        sheet.addPage(document, page);
    if (lines)
        *lines = sheet.lines();
    if (columns)
        *columns = sheet.columns();
    return sheet.finish(document);
}

bool ReportXlsExport::save(ReportSheet& sheet, const ReportDocument& document, const QString& path,
                           QString* error) {
    if (sheet.lines() > XlsWriter::MaxRows || sheet.columns() > XlsWriter::MaxColumns) {
        if (error)
            *error =
                QStringLiteral("El reporte tiene más filas o columnas de las que admite una hoja de Excel "
                               "(%1 filas, %2 columnas).")
                    .arg(XlsWriter::MaxRows)
                    .arg(XlsWriter::MaxColumns);
        return false;
    }
    return sheet.finish(document).save(path, error);
}

bool ReportXlsExport::save(const ReportDocument& document, const QString& path, QString* error) {
    ReportSheet sheet;
    const int lostBefore = document.pagesNotReadBack();
    for (int page = 0; page < document.pageCount(); ++page)
        sheet.addPage(document, page);
    // Short-circuiting skips writing when noPageLostSince returns false.
    return document.noPageLostSince(lostBefore, error) && save(sheet, document, path, error);
}

bool ReportXlsExport::saveAsLaidOut(Report& report, const QString& path, QString* error) {
    ReportSheet sheet;
    const auto take = [&](int page) { sheet.addPage(report.document(), page); };
    return TakePagesAsLaidOut(report, take, path, error) && save(sheet, report.document(), path, error);
}

} // namespace despachos
