#pragma once

// Writes the pages of a laid-out report as PDF directly from its draw items. Texts are shaped by
// Qt (QTextLayout: the same glyphs, kerning and font fallback as the preview and the printer) and
// written as strings of glyphs of embedded font subsets cut by HarfBuzz, with the map back to
// their characters, so the text stays selectable and searchable. Rules, frames, fills and
// pictures are written as the PDF operators they are. Compared with painting through QPdfWriter
// this writes a fraction of the bytes and takes a fraction of the time.

#include "printing/ReportDocument.h"

#include <QString>
#include <memory>

class QIODevice;

namespace despachos {

class ReportPdf {
public:
    // A file for the pages of `document`, begun on the device. The pages can be added while the
    // run goes on, each as soon as it is laid out (the page count they show is written at the
    // end); a page's items may be let go once it is added, so that a long run's memory stays flat.
    ReportPdf(const ReportDocument& document, QIODevice* device, const QString& title);
    ~ReportPdf();
    ReportPdf(const ReportPdf&) = delete;
    ReportPdf& operator=(const ReportPdf&) = delete;

    // Writes one page, laid out whole.
    void addPage(int page);
    // Writes what the pages share (the faces cut to the glyphs drawn, pictures, the page count)
    // and ends the file. False, with the reason in *error, when the device refused the bytes.
    bool finish(QString* error);

    // Writes every page to the device. The glyphs of a face that cannot be embedded (its licence
    // forbids it, or it has no outlines to embed) are drawn as their shapes, and the log says so.
    // False, with the reason in *error, when the device refuses the bytes.
    static bool write(const ReportDocument& document, QIODevice* device, const QString& title,
                      QString* error);

private:
    struct Writing;
    std::unique_ptr<Writing> m_writing;
    QString m_title;
};

} // namespace despachos
