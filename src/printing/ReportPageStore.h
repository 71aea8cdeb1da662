#pragma once

// Laid-out pages kept in a private temporary file, so that a long run shown in the preview holds
// a few pages in memory however many it lays out (ReportDocument::setPageStore). Each page is
// written once, as its draw items and the texts they show, and read back whenever it is asked
// for; an index in memory says where each page starts. The file is made on the first write in
// the system's temporary folder, readable and writable by its owner alone, and removed with the
// store.

#include "printing/ReportDocument.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <span>
#include <vector>

class QTemporaryFile;

namespace despachos {

class ReportPageStore {
public:
    ReportPageStore();
    ~ReportPageStore();
    ReportPageStore(const ReportPageStore&) = delete;
    ReportPageStore& operator=(const ReportPageStore&) = delete;

    // Writes page `page`: its items, each text copied from `texts` at the item's offset. False,
    // with the reason in *error, when the file cannot be made or takes not every byte (a full
    // disk); the page is then not stored.
    bool write(int page, std::span<const ReportDrawItem> items, const char* texts, QString* error);
    bool holds(int page) const;
    // Reads page `page` back: its items into *items, their texts appended to *texts and the
    // items' offsets pointing there. False when the page is not stored or cannot be read.
    bool read(int page, std::vector<ReportDrawItem>* items, QByteArray* texts) const;
    // Forgets every page (a new run); the file is emptied.
    void clear();

    // The file's path; empty until the first page is written.
    QString fileName() const;

private:
    bool open(QString* error);

    struct Entry {
        qint64 at = -1; // where the page starts in the file; -1 when it is not stored
        quint32 items = 0;
        quint32 textBytes = 0;
    };

    std::unique_ptr<QTemporaryFile> m_file;
    std::vector<Entry> m_pages;
};

} // namespace despachos
