#include "widgets/ReportPrinter.h"

#include "printing/ReportRenderer.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace despachos {

namespace {

// Where the system lists no printer, Qt's print dialog leaves its printer writing a PDF to no
// file, which cannot start: the user is told why rather than only that it failed.
bool noPrinterChosen(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty();
}

} // namespace

bool PrintReport(const ReportDocument& document, QPrinter& printer, QString* error) {
    if (document.pageCount() == 0) {
        if (error)
            *error = QStringLiteral("El reporte no tiene páginas que imprimir.");
        return false;
    }
    printer.setFullPage(true);
    printer.setPageLayout(ReportRenderer::pageLayout(document));
    int from = 0;
    int to = document.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage() - 1, 0, to);
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() - 1 : to, from, to);
    }
    // Drivers that cannot make copies themselves get the pages as many times.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = noPrinterChosen(printer)
                         ? QStringLiteral("No se pudo imprimir: este equipo no tiene ninguna "
                                          "impresora instalada. El reporte se puede guardar "
                                          "como PDF.")
                         : QStringLiteral("No se pudo iniciar la impresión.");
        return false;
    }
    const int lostBefore = document.pagesNotReadBack();
    ReportRenderer::paintPages(painter, printer, document, from, to, copies);
    if (!document.noPageLostSince(lostBefore, error)) {
        printer.abort();
        painter.end();
        return false;
    }
    painter.end();
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
        if (error)
            *error = QStringLiteral("La impresión no se completó.");
        return false;
    }
    return true;
}

} // namespace despachos
