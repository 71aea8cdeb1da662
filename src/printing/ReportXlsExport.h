#pragma once

// The spreadsheet export of a laid-out report: the texts of its pages become cells. Every line
// of text on a page (texts sharing a top edge) becomes a row, in page order; every distinct left
// edge of a text across the document becomes a column, left to right. Texts that show a number
// of the data become number cells of the number printed (rounded as printed), texts that show a
// date become date cells (with the time where the text shows one), through the cells every export
// writes (SheetCells); the rest stay text exactly as printed. Empty lines, rules, frames, fills
// and pictures are left out.

#include "printing/ReportDocument.h"
#include "printing/XlsWriter.h"

#include <QString>

namespace despachos {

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
};

} // namespace despachos
