#pragma once

// One page of a laid-out report on the screen, at a given scale, inside the preview's scroll area.

#include "printing/ReportDocument.h"

#include <QWidget>

namespace despachos {

class ReportPageView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageView(QWidget* parent = nullptr);

    // The document must outlive the view or be replaced before it goes.
    void setDocument(const ReportDocument* document);
    void setPage(int page);
    int page() const { return m_page; }
    // Screen pixels per twip.
    void setScale(double pixelsPerTwip);
    double scale() const { return m_scale; }

    // Room around the page, in pixels.
    static constexpr int Gap = 12;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ReportDocument* m_document = nullptr;
    int m_page = 0;
    double m_scale = 96.0 / 1440.0;
};

} // namespace despachos
