#pragma once

// The delivery times report: the delivered invoices of a range that needed a route, with their
// invoice and delivery dates, the days between them and the estimated weight, closing with the
// average number of days. Its preview carries an "Excel" button that runs the report again in a
// flat form (headings once, every row, nothing else) and saves that as a spreadsheet.

#include "documents/ReportFrame.h"
#include "printing/Report.h"

#include <QDate>
#include <QString>
#include <memory>

namespace despachos {

class arRep_TiemposEntrega : public Report {
public:
    // Identifier of the preview's "Excel" button.
    static const QString ExcelTool;

    arRep_TiemposEntrega();

    static QString DataCall(const QDate& from, const QDate& to);

    // The report of a range: data source on the run context's connection, company name and logo,
    // range line, user code.
    static std::unique_ptr<arRep_TiemposEntrega> Prepare(const QDate& from, const QDate& to);

    // Whether the next or current run is the export run ("Exported" holds "1").
    bool isExportRun() const;
    // The "Excel" button: the flat form, run again in the preview; the run's end asks for the
    // file, writes it and closes the preview.
    void exportToExcel();
    // The flat form for a run whose caller writes the pages itself (the batch program): the
    // report header and footer and the page footer hidden, "Exported" set to "1", and no
    // dialog at the run's end.
    void setExportForm();

protected:
    void onReportStart() override;
    void onPageStart(int pageNumber) override;
    void onBeforeDetail(const ReportRow& row) override;
    void onRunEnd() override;

private:
    // The rows of the normal runs alternate on from one run to the next, white first.
    AlternatingBands m_bands{0xFFFFFF, 0xC0C0C0};
    // The export run of the "Excel" button, which asks for its file at its end.
    bool m_askForFile = false;
};

} // namespace despachos
