#pragma once

// The spreadsheet export of a laid-out report: the texts of its pages become cells. Every line
// of text on a page (texts sharing a top edge) becomes a row, in page order; every distinct left
// edge of a text across the document becomes a column, left to right. Texts that show a number
// of the data become number cells of the number printed (rounded as printed), texts that show a
// date become date cells (with the time where the text shows one), through the cells every export
// writes (SheetCells); the rest stay text exactly as printed. Empty lines, rules, frames, fills
// and pictures are left out. The sheet is made page by page (ReportSheet), so that a run written
// as it is laid out lets each page go once it is taken.

#include "printing/ReportDocument.h"
#include "printing/XlsWriter.h"

#include <QString>
#include <map>
#include <vector>

namespace despachos {

class Report;

// A sheet made from pages taken one at a time, in page order.
class ReportSheet {
public:
    explicit ReportSheet(const QString& sheetName = QStringLiteral("Hoja1"));

    // The lines of one laid-out page; the page may be let go afterwards.
    void addPage(const ReportDocument& document, int page);
    // How many rows and columns the texts so far need, which may be more than one sheet holds.
    int lines() const { return m_lines; }
    int columns() const { return int(m_columnOf.size()); }
    // The sheet, its columns put left to right, the page count written where the pages showed it
    // (known once the run is complete); once, after the last page.
    XlsWriter finish(const ReportDocument& document);

private:
    struct PageCount {
        int line;
        int column;
        ReportDrawItem item;
    };

    XlsWriter m_sheet;
    std::vector<PageCount> m_pageCounts;
    // A column for each left edge, numbered as first met until finish() orders them.
    std::map<qint32, int> m_columnOf;
    int m_lines = 0;
};

class ReportXlsExport {
public:
    // *lines and *columns (when given) receive how many rows and columns the texts need, which may
    // be more than one sheet holds.
    static XlsWriter toSheet(const ReportDocument& document,
                             const QString& sheetName = QStringLiteral("Hoja1"), int* lines = nullptr,
                             int* columns = nullptr);
    // Writes the workbook atomically; false with the reason in *error, also when the texts do not
    // fit one sheet (nothing is written then).
    static bool save(const ReportDocument& document, const QString& path, QString* error);
    // The same for the rest of a run begun (Report::start), each page taken as it is laid out
    // and let go; false also when the run ends incomplete (its rows failed half-way).
    static bool saveAsLaidOut(Report& report, const QString& path, QString* error);

private:
    static bool save(ReportSheet& sheet, const ReportDocument& document, const QString& path, QString* error);
};

} // namespace despachos
