#include "printing/ReportPageStore.h"

#include <QDir>
#include <QHash>
#include <QTemporaryFile>
#include <cstring>

namespace despachos {

ReportPageStore::ReportPageStore() = default;

ReportPageStore::~ReportPageStore() = default;

// In the system's temporary folder and no other: a folder that is not there (TMPDIR naming one
// that is gone) leaves Qt's temporary path empty on Debian, which would put the file in the
// working folder; Windows names it all the same.
bool ReportPageStore::open(QString* error) {
    const QString folder = QDir::tempPath();
    const bool noFolder = folder.isEmpty() || !QDir(folder).exists();
    auto file =
        std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("despachos-vista-XXXXXX")));
    if (noFolder || !file->open()) {
        if (error)
            *error = QStringLiteral("No se pudo crear el archivo temporal de la vista preliminar: %1. Las "
                                    "páginas se guardan en memoria.")
                         .arg(noFolder ? QStringLiteral("no hay carpeta temporal") : file->errorString());
        return false;
    }
    m_file = std::move(file);
    return true;
}

bool ReportPageStore::write(int page, std::span<const ReportDrawItem> items, const char* texts,
                            QString* error) {
    if (page < 0 || (!m_file && !open(error)))
        return false;
    // The items with their offsets into the page's own texts; a text several items share is
    // written once (an empty text shares its offset with the next text: the size tells them apart).
    std::vector<ReportDrawItem> stored(items.begin(), items.end());
    QByteArray pageTexts;
    QHash<quint64, quint32> movedTo;
    for (ReportDrawItem& item : stored) {
        if (item.kind != ReportDrawItem::Text)
            continue;
        const qsizetype size = ReportDocument::storedTextSize(item);
        const quint64 key = quint64(item.data) << 32 | quint64(size);
        const auto moved = movedTo.constFind(key);
        if (moved != movedTo.constEnd()) {
            item.data = moved.value();
            continue;
        }
        const auto at = quint32(pageTexts.size());
        pageTexts.append(texts + item.data, size);
        movedTo.insert(key, at);
        item.data = at;
    }
    const qint64 at = m_file->size();
    const auto itemBytes = qint64(stored.size() * sizeof(ReportDrawItem));
    if (!m_file->seek(at) ||
        m_file->write(reinterpret_cast<const char*>(stored.data()), itemBytes) != itemBytes ||
        m_file->write(pageTexts) != pageTexts.size() || !m_file->flush()) {
        if (error)
            *error =
                QStringLiteral("No se pudo escribir el archivo temporal de la vista preliminar %1: %2. Las "
                               "páginas siguientes se guardan en memoria.")
                    .arg(QDir::toNativeSeparators(m_file->fileName()), m_file->errorString());
        m_file->resize(at); // a page half written is no page
        return false;
    }
    if (size_t(page) >= m_pages.size())
        m_pages.resize(size_t(page) + 1);
    m_pages[size_t(page)] = {at, quint32(stored.size()), quint32(pageTexts.size())};
    return true;
}

bool ReportPageStore::holds(int page) const {
    return page >= 0 && size_t(page) < m_pages.size() && m_pages[size_t(page)].at >= 0;
}

bool ReportPageStore::read(int page, std::vector<ReportDrawItem>* items, QByteArray* texts) const {
    if (!holds(page) || !m_file)
        return false;
    const Entry& entry = m_pages[size_t(page)];
    const auto itemBytes = qint64(entry.items * sizeof(ReportDrawItem));
    if (!m_file->seek(entry.at))
        return false;
    const QByteArray bytes = m_file->read(itemBytes + entry.textBytes);
    if (bytes.size() != itemBytes + entry.textBytes)
        return false;
    items->resize(entry.items);
    std::memcpy(items->data(), bytes.constData(), size_t(itemBytes));
    const auto base = quint32(texts->size());
    texts->append(bytes.constData() + itemBytes, entry.textBytes);
    for (ReportDrawItem& item : *items) {
        if (item.kind == ReportDrawItem::Text)
            item.data += base;
    }
    return true;
}

void ReportPageStore::clear() {
    m_pages.clear();
    if (m_file)
        m_file->resize(0);
}

QString ReportPageStore::fileName() const {
    return m_file ? m_file->fileName() : QString();
}

} // namespace despachos
