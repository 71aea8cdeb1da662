/*
 * Paints one page of a ReportDocument as white paper with a shadow inside a margin of Gap pixels,
 * and leaves the page's contents to ReportRenderer under a painter scaled from twips to pixels.
 * The widget's size is the page size times the scale, so setDocument and setScale resize and
 * repaint it, while setPage only repaints.
 */
#include "widgets/ReportPageView.h"

#include "printing/ReportRenderer.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace despachos {

ReportPageView::ReportPageView(QWidget* parent) : QWidget(parent) {
    // paintEvent fills every exposed pixel itself, starting with the dark background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("pvPagina"));
}

void ReportPageView::setDocument(const ReportDocument* document) {
    m_document = document;
    updateGeometry();
    resize(sizeHint());
    update();
}

void ReportPageView::setPage(int page) {
    m_page = page;
    update();
}

void ReportPageView::setScale(double pixelsPerTwip) {
    // A scale that is zero, negative or unchanged is ignored, with no resize or repaint.
    if (pixelsPerTwip <= 0 || pixelsPerTwip == m_scale)
        return;
    m_scale = pixelsPerTwip;
    updateGeometry();
    resize(sizeHint());
    update();
}

QSize ReportPageView::sizeHint() const {
    // Example: at the default scale of 96/1440, the fixed 12240 by 15840 size gives 816 + 24 = 840
    // by 1056 + 24 = 1080 pixels.
    const QSize page = m_document ? m_document->pageSize() : QSize(12240, 15840);
    return QSize(int(std::ceil(page.width() * m_scale)) + 2 * Gap,
                 int(std::ceil(page.height() * m_scale)) + 2 * Gap);
}

void ReportPageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().dark());
    // The paper follows the widget's size, which resize(sizeHint()) has set to the scaled page.
    const QRect paper(Gap, Gap, width() - 2 * Gap, height() - 2 * Gap);
    painter.fillRect(paper.translated(3, 3), palette().shadow());
    painter.fillRect(paper, Qt::white);
    if (!m_document)
        return;
    // Translated before scaling, so the Gap stays in pixels while the renderer draws in twips.
    painter.translate(Gap, Gap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(m_scale, m_scale);
    ReportRenderer::paintPage(painter, *m_document, m_page);
}

} // namespace despachos
