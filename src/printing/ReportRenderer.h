#pragma once

// Paints the pages of a laid-out report on any painter: the preview's page view, a PDF file, a
// printer (the widget layer's PrintReport, since printers need the print-support module).

#include "printing/ReportDocument.h"

#include <QPageLayout>
#include <QString>

class QIODevice;
class QPainter;
class QPagedPaintDevice;

namespace despachos {

class ReportRenderer {
public:
    // Paints one page. The painter's unit must be one twip (scale it by device DPI / 1440).
    static void paintPage(QPainter& painter, const ReportDocument& document, int page);

    // The paper of the document, without margins: the items are placed from the paper's edge.
    static QPageLayout pageLayout(const ReportDocument& document);

    // Writes every page as PDF (ReportPdf). savePdf writes the file whole or not at all
    // (WholeFile): a failure, a full disk included, leaves no file behind and an existing file
    // untouched. Both return false with the reason in *error.
    static bool writePdf(const ReportDocument& document, QIODevice* device, const QString& title,
                         QString* error);
    static bool savePdf(const ReportDocument& document, const QString& path, const QString& title,
                        QString* error);

    // Pages `from` to `to` (0-based), `copies` times, on a painter already begun on `device`.
    static void paintPages(QPainter& painter, QPagedPaintDevice& device, const ReportDocument& document,
                           int from, int to, int copies);
};

} // namespace despachos
