#pragma once

// Helpers for the tests of the printed documents (dispatch, delivery and report tests share it):
// a run context for a report run, the texts and shaded bands of laid-out pages, the preview
// windows on screen, and the text of a PDF as pdftotext reads it.

#include "HostTool.h"
#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "printing/ReportDocument.h"
#include "printing/ReportRenderer.h"
#include "widgets/ReportPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace despachos::test {

inline const QString CompanyForTests = QStringLiteral("DISTRIBUIDORA DE PRUEBA, S.A.");

// The run context a document is prepared with; restored afterwards.
class ReportContextScope {
public:
    explicit ReportContextScope(const QString& user = QStringLiteral("demo"),
                                const QString& server = QStringLiteral("SRVPRUEBA"))
        : m_saved(runContext()) {
        RunContext& context = runContext();
        context.MainConnectionString = connectionTextFor(server);
        context.UserCode = user;
        context.CompanyName = CompanyForTests;
        context.LogoIndex = 1;
    }
    ~ReportContextScope() { runContext() = m_saved; }
    ReportContextScope(const ReportContextScope&) = delete;
    ReportContextScope& operator=(const ReportContextScope&) = delete;

private:
    RunContext m_saved;
};

// Texts made by the named control on a page, in drawing order.
inline QStringList textsOf(const ReportDocument& document, int page, const QString& name) {
    QStringList texts;
    for (const ReportDrawItem& item : document.itemsOf(page, name)) {
        if (item.kind == ReportDrawItem::Text)
            texts.append(document.text(item));
    }
    return texts;
}

// The same over every page.
inline QStringList textsOf(const ReportDocument& document, const QString& name) {
    QStringList texts;
    for (int page = 0; page < document.pageCount(); ++page)
        texts += textsOf(document, page, name);
    return texts;
}

// Every non-empty text of every page, in page and drawing order.
inline QStringList allTexts(const ReportDocument& document) {
    QStringList texts;
    for (int page = 0; page < document.pageCount(); ++page) {
        for (const QString& text : document.texts(page)) {
            if (!text.isEmpty())
                texts.append(text);
        }
    }
    return texts;
}

// Colours (RGB, without alpha) of the fills made by a control or section, over every page.
inline std::vector<QRgb> fillsOf(const ReportDocument& document, const QString& name) {
    std::vector<QRgb> colours;
    for (int page = 0; page < document.pageCount(); ++page) {
        for (const ReportDrawItem& item : document.itemsOf(page, name)) {
            if (item.kind == ReportDrawItem::Fill)
                colours.push_back(item.color & 0xFFFFFF);
        }
    }
    return colours;
}

// Lets events run until `done` or a minute passes.
template <typename Done> bool processUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// The report previews on screen.
inline QList<ReportPreview*> openPreviews() {
    QList<ReportPreview*> previews;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<ReportPreview*>(widget); preview && preview->isVisible())
            previews.append(preview);
    }
    return previews;
}

// Closes every preview and lets the closed ones go.
inline void closePreviews() {
    for (ReportPreview* preview : openPreviews())
        preview->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A wrapped box of a page as the PDF shows it: the lines of text pdftotext finds inside the box,
// the lines of ink drawn there (runs of inked pixel rows at 100 dpi), and whether ink touches the
// box's bottom edge (a line cut by it).
struct BoxOnPaper {
    QStringList textLines;
    int inkLines = 0;
    bool inkOnBottomEdge = false;
};

inline BoxOnPaper boxOnPaper(const QString& pdf, int page, const QRect& box, const QString& workFolder) {
    BoxOnPaper seen;
    // pdftotext takes the area in whole pixels, points at 72 dpi.
    const auto points = [](int twips) { return QString::number(twips / 20); };
    const QString text =
        hostToolOutput(QStringLiteral("pdftotext"),
                       {QStringLiteral("-raw"), QStringLiteral("-f"), QString::number(page + 1),
                        QStringLiteral("-l"), QString::number(page + 1), QStringLiteral("-r"),
                        QStringLiteral("72"), QStringLiteral("-x"), points(box.x()), QStringLiteral("-y"),
                        points(box.y()), QStringLiteral("-W"), points(box.width() + 20), QStringLiteral("-H"),
                        points(box.height() + 20), pdf, QStringLiteral("-")});
    seen.textLines = QString(text).remove(QLatin1Char('\f')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString prefix = workFolder + QStringLiteral("/caja");
    hostToolOutput(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
                    QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
                    QString::number(page + 1), QStringLiteral("-l"), QString::number(page + 1), pdf, prefix});
    const QImage image(prefix + QStringLiteral(".png"));
    const auto pixels = [](int twips) { return twips * 100 / 1440; };
    const int left = pixels(box.left());
    const int right = pixels(box.right());
    const int top = pixels(box.top());
    const int bottom = pixels(box.top() + box.height()) - 1; // the last row inside the box
    const auto inkedRow = [&](int y) {
        for (int x = left; x <= right; ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return true;
        }
        return false;
    };
    bool inLine = false;
    for (int y = top; y <= bottom; ++y) {
        const bool ink = inkedRow(y);
        seen.inkLines += ink && !inLine ? 1 : 0;
        inLine = ink;
    }
    seen.inkOnBottomEdge = inkedRow(bottom);
    return seen;
}

// The marks ending the last line of ink inside `box` (pixels of `image`), counted from the line's
// right end for as long as they are dots: marks no wider and no higher than a quarter of the
// line, standing at its foot. A line ending in "…" ends with three; a full stop makes one.
inline int dotsEndingLastLine(const QImage& image, const QRect& box) {
    const auto ink = [&](int x, int y) { return qGray(image.pixel(x, y)) < 160; };
    const auto inkedRow = [&](int y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (ink(x, y))
                return true;
        }
        return false;
    };
    int foot = box.bottom();
    while (foot >= box.top() && !inkedRow(foot))
        --foot;
    if (foot < box.top())
        return 0;
    int head = foot;
    while (head > box.top() && inkedRow(head - 1))
        --head;
    const int height = foot - head + 1;
    int dots = 0;
    int x = box.right();
    for (;;) {
        // The next mark to the left: a run of inked columns.
        const auto inkedColumn = [&](int column) {
            for (int y = head; y <= foot; ++y) {
                if (ink(column, y))
                    return true;
            }
            return false;
        };
        while (x >= box.left() && !inkedColumn(x))
            --x;
        if (x < box.left())
            return dots;
        const int right = x;
        int top = foot;
        int bottom = head;
        for (; x >= box.left() && inkedColumn(x); --x) {
            for (int y = head; y <= foot; ++y) {
                if (ink(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        const bool dot =
            (right - x) * 4 <= height && (bottom - top + 1) * 4 <= height && (foot - bottom) * 3 <= height;
        if (!dot)
            return dots;
        ++dots;
    }
}

// The page of a PDF as pdftoppm draws it in grey at `dpi`.
inline QImage pageOnPaper(const QString& pdf, int page, int dpi, const QString& workFolder) {
    const QString prefix = workFolder + QStringLiteral("/pagina");
    hostToolOutput(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                    QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
                    QString::number(page + 1), QStringLiteral("-l"), QString::number(page + 1), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// The page as the preview paints it, at `dpi`.
inline QImage pageOnScreen(const ReportDocument& document, int page, int dpi) {
    const double scale = dpi / 1440.0;
    QImage image(QSize(int(document.pageSize().width() * scale), int(document.pageSize().height() * scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    ReportRenderer::paintPage(painter, document, page);
    return image;
}

// A box of twips in pixels at `dpi`.
inline QRect pixelsOf(const QRect& twips, int dpi) {
    const auto at = [dpi](int value) { return value * dpi / 1440; };
    return QRect(QPoint(at(twips.left()), at(twips.top())),
                 QPoint(at(twips.left() + twips.width()) - 1, at(twips.top() + twips.height()) - 1));
}

} // namespace despachos::test
