#pragma once

// Paints the pages of a laid-out report on any painter: the preview's page view, a printer, a
// PDF file.

#include "platform/ReportDocument.h"

#include <QPageLayout>
#include <QString>

class QIODevice;
class QPainter;
class QPrinter;

namespace despachos {

class ReportRenderer {
public:
    // Paints one page. The painter's unit must be one twip (scale it by device DPI / 1440).
    static void paintPage(QPainter& painter, const ReportDocument& document, int page);

    // The paper of the document, without margins: the items are placed from the paper's edge.
    static QPageLayout pageLayout(const ReportDocument& document);

    // Writes every page as PDF. savePdf writes atomically: a failure leaves no file behind and an
    // existing file untouched. Both return false with the reason in *error.
    static bool writePdf(const ReportDocument& document, QIODevice* device, const QString& title,
                         QString* error);
    static bool savePdf(const ReportDocument& document, const QString& path, const QString& title,
                        QString* error);

    // Prints the pages of the printer's page range (every page when none is chosen), with its
    // number of copies. The printer's paper and orientation are set to the document's.
    static bool print(const ReportDocument& document, QPrinter& printer, QString* error);
};

} // namespace despachos
