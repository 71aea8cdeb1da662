#pragma once

// The laid-out pages of a report run: for every page a list of positioned draw items (texts,
// rules, frames, fills, pictures) in twips from the top left corner of the paper. Items are
// small and their texts share one buffer, so a run of a hundred thousand rows stays cheap; the
// renderer paints them on the screen, a printer or a PDF file. A run written as it goes lets its
// pages go once written (releasePagesBefore); a run shown in the preview moves them to a file
// (setPageStore, storePagesBefore) and reads each back when it is asked for, so that either holds
// a few pages in memory however many it lays out.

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
#include <deque>
#include <memory>
#include <span>
#include <vector>

namespace despachos {

class ReportPageStore;

struct ReportDrawItem {
    enum Kind : quint8 { Text, Line, Frame, Fill, Picture };
    enum Flag : quint16 {
        WordWrap = 0x1,
        PageCount = 0x2,   // the text is the run's page count, known once the run is complete
        Numeric = 0x4,     // the text shows a number (the spreadsheet export writes it as one)
        Date = 0x8,        // the text shows a date, kept beside it (the spreadsheet export writes it)
        ReadBack = 0x8000, // the text is among those of the pages read back from the page store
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
    // With a page store: the last pages laid out stay in memory (a short report never reaches the
    // store), and so do the last pages read back.
    static constexpr int PagesKeptLaidOut = 4;
    static constexpr int PagesKeptReadBack = 3;

    ReportDocument();
    ~ReportDocument();
    ReportDocument(ReportDocument&&) noexcept;
    ReportDocument& operator=(ReportDocument&&) noexcept;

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

    // A page moved to the page store is read back (and its texts with it); its items, and copies
    // of them, stay valid until other pages are asked for.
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
    void add(const ReportDrawItem& item) { m_pages.back().items.push_back(item); }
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

    // Moves the pages laid out to `store` (owned; nullptr: none, and the pages stored so far are
    // gone) once they are written with storePagesBefore. A new run empties it.
    void setPageStore(std::unique_ptr<ReportPageStore> store);
    const ReportPageStore* pageStore() const { return m_store.get(); }
    // Writes the whole pages before `page` to the page store, but the last PagesKeptLaidOut, and
    // lets them go from memory; the texts of the pages kept and of the `pending` items move as
    // releasePagesBefore moves them. False, with the reason in *error, when the store cannot
    // write: the pages then stay in memory, for the rest of the run too.
    bool storePagesBefore(int page, std::span<ReportDrawItem> pending, QString* error);
    // Pages whose items are in memory now.
    int heldPages() const;
    // How many times a stored page could not be read back (a read error of the disk): it was
    // drawn empty. A writer compares it before and after, and fails rather than give a document
    // with empty pages (pageLostError).
    int pagesNotReadBack() const { return m_pagesNotReadBack; }
    static QString pageLostError();
    // Whether every page asked for since pagesNotReadBack() was `before` was read back; when one
    // was not, *error says so.
    bool noPageLostSince(int before, QString* error) const;

    // The bytes of the texts buffer an item's text takes: a date's value follows its text.
    static qsizetype storedTextSize(const ReportDrawItem& item);
    // Bytes held by items and texts, for the benchmarks.
    qsizetype memoryUse() const;

private:
    QPageSize::PageSizeId m_paper = QPageSize::Letter;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QSize m_pageSize;
    struct Page {
        std::vector<ReportDrawItem> items;
        bool held = true; // false once let go or moved to the store
    };
    struct ReadBack {
        int page = -1;
        std::vector<ReportDrawItem> items;
    };

    const QByteArray& textsOf(const ReportDrawItem& item) const;
    // Moves the texts of the pages held and of the `pending` items to a buffer of their own.
    void keepTextsOfHeldPages(std::span<ReportDrawItem> pending);
    const ReadBack* readBack(int page) const;

    bool m_complete = false;
    // One vector per page, each reserved at the size of the one before: no run-long buffer that
    // doubles as it grows.
    std::vector<Page> m_pages;
    QByteArray m_texts; // UTF-8: half the room of UTF-16 for the usual texts
    std::unique_ptr<ReportPageStore> m_store;
    bool m_storeFailed = false;
    mutable int m_pagesNotReadBack = 0;
    // The pages read back from the store, the last asked for first, and their texts.
    mutable std::deque<ReadBack> m_readBack;
    mutable QByteArray m_readTexts;
    QList<QFont> m_fonts;
    QHash<QString, int> m_fontKeys;
    QList<QImage> m_images;
    QHash<qint64, int> m_imageKeys;
    QStringList m_names;
    QHash<QString, quint16> m_nameKeys;
};

} // namespace despachos
