/*
 * Paints a ReportDocument's draw items with QPainter and saves it as PDF. paintPages scales the
 * painter from twips to the device's logical dots and calls paintPage for each page of each copy.
 * paintPage draws the items in order. writePdf also checks that no stored page was lost during the
 * write. savePdf writes through a WholeFile, which is committed only after a full write.
 */
#include "printing/ReportRenderer.h"

#include "core/WholeFile.h"
#include "printing/ReportPdf.h"
#include "printing/WholeLines.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace despachos {

namespace {

// One inch is 1440 twips.
constexpr int TwipsPerInch = 1440;

QPen itemPen(const ReportDrawItem& item) {
    QPen pen(QColor::fromRgba(item.color));
    // The pen width comes from data in twips, with a floor of 1, so a width of 0 still draws 1
    // twip wide. Flat caps keep rule ends at their coordinates.
    pen.setWidth(std::max<int>(1, int(item.data)));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

} // namespace

void ReportRenderer::paintPage(QPainter& painter, const ReportDocument& document, int page) {
    painter.save();
    // The last font set is remembered so that a run of texts in one font calls setFont only once.
    int currentFont = -1;
    for (const ReportDrawItem& item : document.items(page)) {
        switch (item.kind) {
        case ReportDrawItem::Fill:
            painter.fillRect(item.rect(), QColor::fromRgba(item.color));
            break;
        case ReportDrawItem::Line:
            painter.setPen(itemPen(item));
            painter.drawLine(item.x, item.y, item.x + item.width, item.y + item.height);
            break;
        case ReportDrawItem::Frame:
            painter.setPen(itemPen(item));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(item.rect());
            break;
        case ReportDrawItem::Picture: {
            const QImage& image = document.image(int(item.data));
            if (image.isNull() || item.width <= 0 || item.height <= 0)
                break;
            // The picture is fitted into its box from the top left, keeping its proportions. For
            // example, a 200x100 image in a 1440x1440 box draws at 1440x720.
            const QSize size = image.size().scaled(item.width, item.height, Qt::KeepAspectRatio);
            painter.drawImage(QRect(QPoint(item.x, item.y), size), image);
            break;
        }
        case ReportDrawItem::Text: {
            QString text = document.text(item);
            // Empty texts draw nothing, which includes a page count while the run is incomplete.
            if (text.isEmpty())
                break;
            if (item.font != currentFont) {
                currentFont = item.font;
                painter.setFont(document.font(currentFont));
            }
            painter.setPen(QColor::fromRgba(item.color));
            int flags = item.alignment;
            if (item.flags & ReportDrawItem::WordWrap) {
                flags |= Qt::TextWordWrap;
                // The lines the box holds whole, as on paper.
                text = WholeLines(document.font(item.font), item.width, item.height, text);
            }
            // Text wider than its control is cut at the control's edge, as on the designed layout.
            painter.drawText(item.rect(), flags, text);
            break;
        }
        }
    }
    // Restoring leaves the caller's pen, brush and font as they were.
    painter.restore();
}

void ReportRenderer::paintPages(QPainter& painter, QPagedPaintDevice& device, const ReportDocument& document,
                                int from, int to, int copies) {
    // At 600 dpi, for example, one twip is 600/1440, about 0.417 device dots.
    const double scaleX = device.logicalDpiX() / double(TwipsPerInch);
    const double scaleY = device.logicalDpiY() / double(TwipsPerInch);
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = from; page <= to; ++page) {
            // newPage runs before every page but the very first. Each copy repeats from..to in
            // full, so the copies come out collated.
            if (!first)
                device.newPage();
            first = false;
            // The transform is reset so that the scale does not compound from page to page.
            painter.resetTransform();
            painter.scale(scaleX, scaleY);
            paintPage(painter, document, page);
        }
    }
}

QPageLayout ReportRenderer::pageLayout(const ReportDocument& document) {
    // Margins are zero because item positions are measured from the paper's corner.
    return QPageLayout(QPageSize(document.paper()), document.orientation(), QMarginsF(0, 0, 0, 0));
}

bool ReportRenderer::writePdf(const ReportDocument& document, QIODevice* device, const QString& title,
                              QString* error) {
    // A page that cannot be read back is drawn empty, so the lost-page count is compared before
    // and after the write.
    const int lostBefore = document.pagesNotReadBack();
    return ReportPdf::write(document, device, title, error) && document.noPageLostSince(lostBefore, error);
}

bool ReportRenderer::savePdf(const ReportDocument& document, const QString& path, const QString& title,
                             QString* error) {
    WholeFile file(path);
    // The && chain commits only after open and write succeed. Otherwise nothing is committed.
    if (file.open() && writePdf(document, file.device(), title, error) && file.commit())
        return true;
    // A write the file refused says more than the PDF writer can: which file, and why.
    if (error && !file.error().isEmpty())
        *error = file.error();
    return false;
}

} // namespace despachos
