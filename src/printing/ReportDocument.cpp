/*
 * Holds the laid-out pages of a run as draw items whose texts sit in one shared UTF-8 buffer,
 * reached by offset and length, while fonts, images and control names sit in tables that items
 * reach by index. reset() must come before a run and beginPage() before a page's items are added.
 * Pages can be released, or written to a page store and read back on demand into a short
 * most-recently-asked list with a text buffer of its own. After pages leave memory, the shared
 * text buffer is rebuilt from the pages still held plus the pending band's items, rewriting their
 * offsets.
 */
#include "printing/ReportDocument.h"

#include "printing/ReportPageStore.h"

#include <algorithm>
#include <cstring>

namespace despachos {

namespace {

// Page sizes come from QPageSize in points, 20 twips each: Letter's 612×792 points become
// 12240×15840 twips.
constexpr int TwipsPerPoint = 20;
// Used to pack a date and time into one number.
constexpr qint64 MillisecondsPerDay = 86400000;
// The texts of the pages read back are gathered again past this size, the texts of pages no
// longer held left out.
constexpr qsizetype ReadTextsGatheredAt = qsizetype(64) * 1024;

} // namespace

ReportDocument::ReportDocument() {
    reset(QPageSize::Letter, QPageLayout::Portrait);
}

ReportDocument::~ReportDocument() = default;
ReportDocument::ReportDocument(ReportDocument&&) noexcept = default;
ReportDocument& ReportDocument::operator=(ReportDocument&&) noexcept = default;

void ReportDocument::reset(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation) {
    m_paper = paper;
    m_orientation = orientation;
    const QSize points = QPageSize(paper).sizePoints();
    m_pageSize = QSize(points.width() * TwipsPerPoint, points.height() * TwipsPerPoint);
    // Landscape swaps the sides, so Letter becomes 15840×12240 twips.
    if (orientation == QPageLayout::Landscape)
        m_pageSize.transpose();
    m_complete = false;
    m_pages.clear();
    // Frees the vector memory left by a previous long run, not just its elements.
    m_pages.shrink_to_fit();
    m_texts.clear();
    // The store is emptied so pages of the previous run are never read back as this run's.
    if (m_store)
        m_store->clear();
    m_storeFailed = false;
    m_readBack.clear();
    m_readTexts.clear();
    m_fonts.clear();
    m_fontKeys.clear();
    m_images.clear();
    m_imageKeys.clear();
    // Name index 0 is the empty name and stands for a source without a name; nameIndex and itemsOf
    // treat 0 as none.
    m_names = QStringList{QString()};
    m_nameKeys.clear();
}

QString ReportDocument::pageLostError() {
    return QStringLiteral("No se pudo leer de nuevo una página del reporte desde su archivo temporal: "
                          "el reporte no se escribió completo.");
}

bool ReportDocument::noPageLostSince(int before, QString* error) const {
    // Compares the count of failed read-backs with a count the caller took earlier; any failure
    // since then gives false and pageLostError.
    if (m_pagesNotReadBack == before)
        return true;
    if (error)
        *error = pageLostError();
    return false;
}

std::span<const ReportDrawItem> ReportDocument::items(int page) const {
    if (page < 0 || page >= pageCount())
        return {};
    const Page& laidOut = m_pages[size_t(page)];
    const std::vector<ReportDrawItem>* items = &laidOut.items;
    // A page that is not held comes from readBack; when that read fails the page shows as empty
    // and the failure is counted.
    if (!laidOut.held) {
        const ReadBack* read = readBack(page);
        if (!read)
            return {};
        items = &read->items;
    }
    return std::span<const ReportDrawItem>(items->data(), items->size());
}

// The page from the pages read back, read from the store when it is not among them; the pages
// asked for longest ago go beyond PagesKeptReadBack.
const ReportDocument::ReadBack* ReportDocument::readBack(int page) const {
    const auto found = std::find_if(m_readBack.begin(), m_readBack.end(),
                                    [page](const ReadBack& read) { return read.page == page; });
    if (found != m_readBack.end()) {
        if (found != m_readBack.begin()) {
            ReadBack moved = std::move(*found);
            m_readBack.erase(found);
            m_readBack.push_front(std::move(moved));
        }
        return &m_readBack.front();
    }
    ReadBack read{page, {}};
    // Items read from the store point into m_readTexts, so the ReadBack flag set below makes
    // text() and dateValue() look there instead of in m_texts.
    if (!m_store || !m_store->read(page, &read.items, &m_readTexts)) {
        ++m_pagesNotReadBack;
        return nullptr;
    }
    for (ReportDrawItem& item : read.items) {
        if (item.kind == ReportDrawItem::Text)
            item.flags |= ReportDrawItem::ReadBack;
    }
    m_readBack.push_front(std::move(read));
    // At most PagesKeptReadBack pages are kept, the newest first; the one asked for longest ago is
    // dropped.
    if (m_readBack.size() <= size_t(PagesKeptReadBack))
        return &m_readBack.front();
    m_readBack.pop_back();
    // Texts of dropped pages stay in m_readTexts until it passes 64 KiB; then the kept pages'
    // texts are copied in order into a fresh buffer and their offsets rewritten, so a text at
    // offset 70000 can become offset 0.
    if (m_readTexts.size() > ReadTextsGatheredAt) {
        QByteArray gathered;
        for (ReadBack& held : m_readBack) {
            for (ReportDrawItem& item : held.items) {
                if (item.kind != ReportDrawItem::Text)
                    continue;
                const auto at = quint32(gathered.size());
                // storedTextSize includes the eight date bytes, so a date value moves with its
                // text.
                gathered.append(m_readTexts.constData() + item.data, storedTextSize(item));
                item.data = at;
            }
        }
        m_readTexts = gathered;
    }
    return &m_readBack.front();
}

const QByteArray& ReportDocument::textsOf(const ReportDrawItem& item) const {
    return (item.flags & ReportDrawItem::ReadBack) ? m_readTexts : m_texts;
}

qsizetype ReportDocument::storedTextSize(const ReportDrawItem& item) {
    return qsizetype(item.length) + ((item.flags & ReportDrawItem::Date) ? qsizetype(sizeof(qint64)) : 0);
}

QString ReportDocument::text(const ReportDrawItem& item) const {
    if (item.kind != ReportDrawItem::Text)
        return QString();
    if (item.flags & ReportDrawItem::PageCount)
        return m_complete ? QString::number(pageCount()) : QString();
    return QString::fromUtf8(textsOf(item).constData() + item.data, item.length);
}

QStringList ReportDocument::texts(int page) const {
    QStringList result;
    for (const ReportDrawItem& item : items(page)) {
        if (item.kind == ReportDrawItem::Text)
            result.append(text(item));
    }
    return result;
}

QString ReportDocument::sourceName(const ReportDrawItem& item) const {
    return m_names.value(item.source);
}

std::vector<ReportDrawItem> ReportDocument::itemsOf(int page, const QString& name) const {
    std::vector<ReportDrawItem> result;
    const int index = m_nameKeys.value(name.toCaseFolded(), 0);
    // An unknown name maps to 0, which returns nothing instead of every unnamed item.
    if (index == 0)
        return result;
    for (const ReportDrawItem& item : items(page)) {
        if (item.source == index)
            result.push_back(item);
    }
    return result;
}

const QFont& ReportDocument::font(int index) const {
    static const QFont fallback;
    // An index out of range gives a default-constructed font.
    return index >= 0 && index < m_fonts.size() ? m_fonts.at(index) : fallback;
}

const QImage& ReportDocument::image(int index) const {
    static const QImage none;
    return index >= 0 && index < m_images.size() ? m_images.at(index) : none;
}

void ReportDocument::beginPage() {
    // Reserves as many items as the previous page held, or 64 for the first page or after an empty
    // one, to avoid regrowing while a page fills.
    const size_t typical = m_pages.empty() || m_pages.back().items.empty() ? 64 : m_pages.back().items.size();
    m_pages.emplace_back();
    m_pages.back().items.reserve(typical);
}

void ReportDocument::setText(ReportDrawItem& item, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    item.data = quint32(m_texts.size());
    item.length = quint32(bytes.size());
    m_texts.append(bytes);
}

// The value follows the text's bytes: its day and its milliseconds into the day, eight bytes
// that the text's length leaves out. Neither time zone nor daylight saving time touches it.
void ReportDocument::setDateText(ReportDrawItem& item, const QString& text, const QDateTime& value) {
    setText(item, text);
    item.flags |= ReportDrawItem::Date;
    // Packs Julian day × 86400000 plus milliseconds since midnight; day 2460000 at 01:00 gives
    // 2460000×86400000 + 3600000. An invalid value is stored as -1.
    const qint64 packed = value.isValid() ? value.date().toJulianDay() * MillisecondsPerDay +
                                                value.time().msecsSinceStartOfDay()
                                          : -1;
    m_texts.append(reinterpret_cast<const char*>(&packed), sizeof packed);
}

QDateTime ReportDocument::dateValue(const ReportDrawItem& item) const {
    if (item.kind != ReportDrawItem::Text || !(item.flags & ReportDrawItem::Date))
        return QDateTime();
    const qsizetype at = qsizetype(item.data) + item.length;
    qint64 packed = -1;
    const QByteArray& texts = textsOf(item);
    // When the bytes are missing, packed stays -1 and the result is an invalid QDateTime.
    if (at + qsizetype(sizeof packed) <= texts.size())
        std::memcpy(&packed, texts.constData() + at, sizeof packed);
    if (packed < 0)
        return QDateTime();
    return QDateTime(QDate::fromJulianDay(packed / MillisecondsPerDay),
                     QTime::fromMSecsSinceStartOfDay(int(packed % MillisecondsPerDay)));
}

void ReportDocument::releasePagesBefore(int page, std::span<ReportDrawItem> pending) {
    // Clamped so that a page past the end releases every page and a negative one releases none.
    page = std::clamp(page, 0, pageCount());
    for (int released = 0; released < page; ++released) {
        // Swapping with an empty vector frees the capacity, which clear() would keep.
        std::vector<ReportDrawItem>().swap(m_pages[size_t(released)].items);
        m_pages[size_t(released)].held = false;
    }
    keepTextsOfHeldPages(pending);
}

void ReportDocument::keepTextsOfHeldPages(std::span<ReportDrawItem> pending) {
    // Released and stored pages have no items left, so their texts drop out; pending items (a band
    // not yet on a page) keep theirs. Read-back items are skipped because their offsets refer to
    // m_readTexts.
    QByteArray kept;
    const auto keep = [&](ReportDrawItem& item) {
        if (item.kind != ReportDrawItem::Text || (item.flags & ReportDrawItem::ReadBack))
            return;
        const auto at = quint32(kept.size());
        kept.append(m_texts.constData() + item.data, storedTextSize(item));
        item.data = at;
    };
    for (Page& held : m_pages) {
        for (ReportDrawItem& item : held.items)
            keep(item);
    }
    for (ReportDrawItem& item : pending)
        keep(item);
    m_texts = kept;
}

void ReportDocument::setPageStore(std::unique_ptr<ReportPageStore> store) {
    m_store = std::move(store);
    // A new store clears the failure flag and forgets the pages read back from the old one.
    m_storeFailed = false;
    m_readBack.clear();
    m_readTexts.clear();
}

bool ReportDocument::storePagesBefore(int page, std::span<ReportDrawItem> pending, QString* error) {
    // Without a store, or after a write failed, this returns true and every page stays in memory.
    if (!m_store || m_storeFailed)
        return true;
    // The last PagesKeptLaidOut pages before page stay in memory: a call with page 10 writes pages
    // 0 up to 10 − PagesKeptLaidOut − 1.
    const int last = std::clamp(page, 0, pageCount()) - PagesKeptLaidOut;
    bool moved = false;
    for (int stored = 0; stored < last; ++stored) {
        Page& laidOut = m_pages[size_t(stored)];
        if (!laidOut.held)
            continue;
        // On a failed write the store fills error; the pages written before it stay stored, and
        // this page and the later ones stay in memory.
        if (!m_store->write(stored, laidOut.items, m_texts.constData(), error)) {
            m_storeFailed = true;
            break;
        }
        std::vector<ReportDrawItem>().swap(laidOut.items);
        laidOut.held = false;
        moved = true;
    }
    // The texts are rebuilt only when some page actually left memory.
    if (moved)
        keepTextsOfHeldPages(pending);
    return !m_storeFailed;
}

int ReportDocument::heldPages() const {
    // Pages held as laid out plus pages held as read back.
    return int(std::count_if(m_pages.begin(), m_pages.end(), [](const Page& page) { return page.held; }) +
               m_readBack.size());
}

int ReportDocument::fontIndex(const QFont& twipFont) {
    // Fonts are shared by QFont::key, so equal fonts laid out by different controls take one
    // entry.
    const QString key = twipFont.key();
    const auto found = m_fontKeys.constFind(key);
    if (found != m_fontKeys.constEnd())
        return found.value();
    // Items keep the index in one byte; a layout with more fonts than that shares the first one.
    if (m_fonts.size() > 255)
        return 0;
    m_fonts.append(twipFont);
    m_fontKeys.insert(key, int(m_fonts.size()) - 1);
    return int(m_fonts.size()) - 1;
}

int ReportDocument::imageIndex(const QImage& image) {
    // Images are shared by cacheKey: copies of one QImage share an entry, and a modified image
    // gets a new one.
    const auto found = m_imageKeys.constFind(image.cacheKey());
    if (found != m_imageKeys.constEnd())
        return found.value();
    m_images.append(image);
    m_imageKeys.insert(image.cacheKey(), int(m_images.size()) - 1);
    return int(m_images.size()) - 1;
}

quint16 ReportDocument::nameIndex(const QString& name) {
    if (name.isEmpty())
        return 0;
    const QString key = name.toCaseFolded();
    const auto found = m_nameKeys.constFind(key);
    if (found != m_nameKeys.constEnd())
        return found.value();
    // Item sources are 16-bit; once the table holds 0xFFFF names, new names get 0 and are treated
    // as unnamed.
    if (m_names.size() >= 0xFFFF)
        return 0;
    m_names.append(name);
    m_nameKeys.insert(key, quint16(m_names.size() - 1));
    return quint16(m_names.size() - 1);
}

qsizetype ReportDocument::memoryUse() const {
    // Counts buffer and vector capacities, not sizes; fonts, images and names are left out.
    qsizetype bytes =
        m_texts.capacity() + m_readTexts.capacity() + qsizetype(m_pages.capacity() * sizeof(Page));
    for (const Page& page : m_pages)
        bytes += qsizetype(page.items.capacity() * sizeof(ReportDrawItem));
    for (const ReadBack& read : m_readBack)
        bytes += qsizetype(read.items.capacity() * sizeof(ReportDrawItem));
    return bytes;
}

} // namespace despachos
