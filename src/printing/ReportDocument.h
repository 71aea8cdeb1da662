#pragma once

// The laid-out pages of a report run: for every page a list of positioned draw items (texts,
// rules, frames, fills, pictures) in twips from the top left corner of the paper. Items are
// small and their texts share one buffer, so a run of a hundred thousand rows stays cheap; the
// renderer paints them on the screen, a printer or a PDF file.

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

namespace despachos {

struct ReportDrawItem {
    enum Kind : quint8 { Text, Line, Frame, Fill, Picture };
    enum Flag : quint16 {
        WordWrap = 0x1,
        PageCount = 0x2, // the text is the run's page count, known once the run is complete
        Numeric = 0x4,   // the text shows a number (the spreadsheet export writes it as one)
        Date = 0x8,      // the text shows a date, kept beside it (the spreadsheet export writes it)
    };

    quint8 kind = Text;
    quint8 font = 0;       // Text: index in the document's fonts
    quint16 flags = 0;     // Flag values
    quint16 alignment = 0; // Text: Qt::Alignment
    quint16 source = 0;    // index of the control's (or section's) name in the document
    qint32 x = 0, y = 0;   // twips from the top left corner of the paper
    qint32 width = 0;      // a line ends at (x + width, y + height)
    qint32 height = 0;
    QRgb color = 0;     // text, rule, frame or fill colour
    quint32 data = 0;   // Text: offset in the text buffer; Picture: image index; Line, Frame: pen width
    quint32 length = 0; // Text: length in the text buffer (UTF-8 bytes)

    QRect rect() const { return QRect(x, y, width, height); }
};

class ReportDocument {
public:
    ReportDocument();

    // Starts over for a new run with the given paper.
    void reset(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation);

    QPageSize::PageSizeId paper() const { return m_paper; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    // The paper's size as laid out (landscape swaps the sides), in twips.
    QSize pageSize() const { return m_pageSize; }

    int pageCount() const { return int(m_pages.size()); }
    // True once the run laid out its last page; a cancelled or failed run stays incomplete.
    bool isComplete() const { return m_complete; }
    void setComplete(bool complete) { m_complete = complete; }

    std::span<const ReportDrawItem> items(int page) const;
    // The text an item shows; the page count reads as empty until the run is complete.
    QString text(const ReportDrawItem& item) const;
    // The texts of a page, in drawing order, empty ones included.
    QStringList texts(int page) const;
    // The name of the control (or, for a band's background, the section) that made the item.
    QString sourceName(const ReportDrawItem& item) const;
    // Items of one page made by the named control, in drawing order.
    std::vector<ReportDrawItem> itemsOf(int page, const QString& name) const;

    // Fonts carry their size in twips as pixel size: one painter unit is one twip.
    const QFont& font(int index) const;
    int fontCount() const { return int(m_fonts.size()); }
    const QImage& image(int index) const;

    // Building, for the report engine.
    void beginPage();
    // Adds to the last page begun.
    void add(const ReportDrawItem& item) { m_pages.back().push_back(item); }
    // Stores a text and sets the item's offset and length.
    void setText(ReportDrawItem& item, const QString& text);
    // Stores the text that shows a date with the date's value beside it, and marks the item Date.
    void setDateText(ReportDrawItem& item, const QString& text, const QDateTime& value);
    // The value a Date item shows; invalid for other items.
    QDateTime dateValue(const ReportDrawItem& item) const;
    int fontIndex(const QFont& twipFont);
    int imageIndex(const QImage& image);
    quint16 nameIndex(const QString& name);

    // Lets go the items of the pages before `page`, once they have been written: the document
    // still counts them, but has nothing of them to draw. The texts of the pages kept and of the
    // `pending` items (a band waiting for the next page) move to a buffer of their own, so that
    // a long run written page by page holds a few pages at a time.
    void releasePagesBefore(int page, std::span<ReportDrawItem> pending);

    // Bytes held by items and texts, for the benchmarks.
    qsizetype memoryUse() const;

private:
    QPageSize::PageSizeId m_paper = QPageSize::Letter;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QSize m_pageSize;
    bool m_complete = false;
    // One vector per page, each reserved at the size of the one before: no run-long buffer that
    // doubles as it grows.
    std::vector<std::vector<ReportDrawItem>> m_pages;
    QByteArray m_texts; // UTF-8: half the room of UTF-16 for the usual texts
    QList<QFont> m_fonts;
    QHash<QString, int> m_fontKeys;
    QList<QImage> m_images;
    QHash<qint64, int> m_imageKeys;
    QStringList m_names;
    QHash<QString, quint16> m_nameKeys;
};

} // namespace despachos
