#include "printing/ReportPdfRun.h"

#include "core/WholeFile.h"
#include "printing/Report.h"
#include "printing/ReportPdf.h"

namespace despachos {

bool TakePagesAsLaidOut(Report& report, const std::function<void(int page)>& take, const QString& path,
                        QString* error) {
    int taken = 0;
    // Between two pages no page is open: every page laid out so far is whole.
    const auto takeLaidOut = [&] {
        for (; taken < report.document().pageCount(); ++taken)
            take(taken);
        report.releasePagesBefore(taken);
    };
    while (report.layoutNextPage())
        takeLaidOut();
    if (!report.isComplete()) {
        if (error)
            *error = QStringLiteral("El reporte no se completó; no se escribió %1.").arg(path);
        return false;
    }
    takeLaidOut();
    return true;
}

bool WritePdfAsLaidOut(Report& report, const QString& path, QString* error) {
    WholeFile file(path);
    if (!file.open()) {
        if (error)
            *error = file.error();
        report.cancel();
        return false;
    }
    ReportPdf pdf(report.document(), file.device(), report.title());
    if (!TakePagesAsLaidOut(
            report, [&pdf](int page) { pdf.addPage(page); }, path, error))
        return false;
    if (pdf.finish(error) && file.commit())
        return true;
    // A write the file refused says more than the PDF writer can: which file, and why.
    if (error && !file.error().isEmpty())
        *error = file.error();
    return false;
}

} // namespace despachos
