#include "printing/ReportDocument.h"

#include <algorithm>
#include <cstring>

namespace despachos {

namespace {

constexpr int TwipsPerPoint = 20;
constexpr qint64 MillisecondsPerDay = 86400000;

} // namespace

ReportDocument::ReportDocument() {
    reset(QPageSize::Letter, QPageLayout::Portrait);
}

void ReportDocument::reset(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation) {
    m_paper = paper;
    m_orientation = orientation;
    const QSize points = QPageSize(paper).sizePoints();
    m_pageSize = QSize(points.width() * TwipsPerPoint, points.height() * TwipsPerPoint);
    if (orientation == QPageLayout::Landscape)
        m_pageSize.transpose();
    m_complete = false;
    m_pages.clear();
    m_pages.shrink_to_fit();
    m_texts.clear();
    m_fonts.clear();
    m_fontKeys.clear();
    m_images.clear();
    m_imageKeys.clear();
    m_names = QStringList{QString()};
    m_nameKeys.clear();
}

std::span<const ReportDrawItem> ReportDocument::items(int page) const {
    if (page < 0 || page >= pageCount())
        return {};
    const std::vector<ReportDrawItem>& items = m_pages[size_t(page)];
    return std::span<const ReportDrawItem>(items.data(), items.size());
}

QString ReportDocument::text(const ReportDrawItem& item) const {
    if (item.kind != ReportDrawItem::Text)
        return QString();
    if (item.flags & ReportDrawItem::PageCount)
        return m_complete ? QString::number(pageCount()) : QString();
    return QString::fromUtf8(m_texts.constData() + item.data, item.length);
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
    return index >= 0 && index < m_fonts.size() ? m_fonts.at(index) : fallback;
}

const QImage& ReportDocument::image(int index) const {
    static const QImage none;
    return index >= 0 && index < m_images.size() ? m_images.at(index) : none;
}

void ReportDocument::beginPage() {
    const size_t typical = m_pages.empty() || m_pages.back().empty() ? 64 : m_pages.back().size();
    m_pages.emplace_back();
    m_pages.back().reserve(typical);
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
    if (at + qsizetype(sizeof packed) <= m_texts.size())
        std::memcpy(&packed, m_texts.constData() + at, sizeof packed);
    if (packed < 0)
        return QDateTime();
    return QDateTime(QDate::fromJulianDay(packed / MillisecondsPerDay),
                     QTime::fromMSecsSinceStartOfDay(int(packed % MillisecondsPerDay)));
}

void ReportDocument::releasePagesBefore(int page, std::span<ReportDrawItem> pending) {
    page = std::clamp(page, 0, pageCount());
    for (int released = 0; released < page; ++released)
        std::vector<ReportDrawItem>().swap(m_pages[size_t(released)]);
    QByteArray kept;
    const auto keep = [&](ReportDrawItem& item) {
        if (item.kind != ReportDrawItem::Text)
            return;
        const qsizetype size = qsizetype(item.length) + ((item.flags & ReportDrawItem::Date) ? 8 : 0);
        const quint32 at = quint32(kept.size());
        kept.append(m_texts.constData() + item.data, size);
        item.data = at;
    };
    for (size_t held = size_t(page); held < m_pages.size(); ++held) {
        for (ReportDrawItem& item : m_pages[held])
            keep(item);
    }
    for (ReportDrawItem& item : pending)
        keep(item);
    m_texts = kept;
}

int ReportDocument::fontIndex(const QFont& twipFont) {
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
    if (m_names.size() >= 0xFFFF)
        return 0;
    m_names.append(name);
    m_nameKeys.insert(key, quint16(m_names.size() - 1));
    return quint16(m_names.size() - 1);
}

qsizetype ReportDocument::memoryUse() const {
    qsizetype bytes =
        m_texts.capacity() + qsizetype(m_pages.capacity() * sizeof(std::vector<ReportDrawItem>));
    for (const auto& page : m_pages)
        bytes += qsizetype(page.capacity() * sizeof(ReportDrawItem));
    return bytes;
}

} // namespace despachos
