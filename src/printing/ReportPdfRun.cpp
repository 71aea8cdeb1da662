#include "printing/ReportPdfRun.h"

#include "core/WholeFile.h"
#include "printing/Report.h"
#include "printing/ReportPdf.h"

namespace despachos {

bool WritePdfAsLaidOut(Report& report, const QString& path, QString* error) {
    WholeFile file(path);
    if (!file.open()) {
        if (error)
            *error = file.error();
        report.cancel();
        return false;
    }
    ReportPdf pdf(report.document(), file.device(), report.title());
    int written = 0;
    // Between two pages no page is open: every page laid out so far is whole.
    const auto writeLaidOut = [&] {
        for (; written < report.document().pageCount(); ++written)
            pdf.addPage(written);
        report.releasePagesBefore(written);
    };
    while (report.layoutNextPage())
        writeLaidOut();
    if (!report.isComplete()) {
        // The rows failed half-way (the failure has been shown) or the run was ended: no file.
        if (error)
            *error = QStringLiteral("El reporte no se completó; no se escribió %1.").arg(path);
        return false;
    }
    writeLaidOut();
    if (pdf.finish(error) && file.commit())
        return true;
    // A write the file refused says more than the PDF writer can: which file, and why.
    if (error && !file.error().isEmpty())
        *error = file.error();
    return false;
}

} // namespace despachos
