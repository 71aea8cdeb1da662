#include "printing/ReportPdfRun.h"

#include "printing/FileWriteError.h"
#include "printing/Report.h"
#include "printing/ReportPdf.h"

#include <QSaveFile>

namespace despachos {

bool WritePdfAsLaidOut(Report& report, const QString& path, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = FileWriteError(path, file);
        report.cancel();
        return false;
    }
    ReportPdf pdf(report.document(), &file, report.title());
    int written = 0;
    // Between two pages no page is open: every page laid out so far is whole.
    const auto writeLaidOut = [&] {
        for (; written < report.document().pageCount(); ++written)
            pdf.addPage(written);
        report.releasePagesBefore(written);
    };
    while (report.layoutNextPage())
        writeLaidOut();
    writeLaidOut();
    if (!pdf.finish(error))
        return false;
    if (!file.commit()) {
        if (error)
            *error = FileWriteError(path, file);
        return false;
    }
    return true;
}

} // namespace despachos
