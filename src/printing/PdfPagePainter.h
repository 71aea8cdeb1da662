#pragma once

// Writes the content stream of a laid-out page: rules, frames and fills as the PDF operators they
// are, pictures and translucent colours as resources named by their objects, and texts as strings
// of glyphs of the embedded faces (PdfTextShaper, PdfFaces), cut at their control's edges. A page
// count written before the run knew it is drawn as a form of its own, filled in at the end.
//
//     PdfPagePainter painter(document, faces, file);
//     file.stream(contents, QByteArray(), painter.content(page));
//     ... at the end: painter.images(), painter.alphas(), painter.pageCounts() as resources

#include "printing/PdfTextShaper.h"
#include "printing/ReportDocument.h"

#include <QByteArray>
#include <QHash>
#include <utility>
#include <vector>

class QImage;

namespace despachos {

class PdfFaces;
struct PdfFace;
class PdfFile;

class PdfPagePainter {
public:
    PdfPagePainter(const ReportDocument& document, PdfFaces& faces, PdfFile& file);

    // The content stream of one page, laid out whole.
    QByteArray content(int page);
    // The drawing of a page count written before the run knew it: a form of its own, drawn in the
    // pages' units, once the count is known.
    QByteArray pageCountContent(const ReportDrawItem& item);

    // Resource names given to pictures, translucent colours and page counts, by their objects.
    const QHash<int, int>& images() const { return m_images; }
    const QHash<int, int>& alphas() const { return m_alphaStates; }
    const std::vector<std::pair<ReportDrawItem, int>>& pageCounts() const { return m_pageCounts; }

private:
    // What the content stream has set so far, to leave out operators that change nothing.
    struct GraphicsState {
        int face = -1;
        double size = -1;
        QRgb fill = 0x01000000; // no colour yet
        QRgb stroke = 0x01000000;
        int lineWidth = -1;
        int alpha = 255;
    };
    struct Placed {
        const PdfTextShaper::Glyph* glyph = nullptr;
        double x = 0;
        double y = 0;
    };
    using FontUse = PdfTextShaper::FontUse;

    void add(const ReportDrawItem& item);
    void line(const ReportDrawItem& item);
    void pageCountLater(const ReportDrawItem& item);
    void rect(const ReportDrawItem& item);
    void setFill(QRgb color);
    void setPen(const ReportDrawItem& item);
    void setAlpha(int alpha);
    void picture(const ReportDrawItem& item);
    void text(const ReportDrawItem& item);
    void writePlaced(const ReportDrawItem& item, const FontUse& use, bool clipped);
    void writeString(const ReportDrawItem& item, const FontUse& use, PdfFace& face, size_t start, size_t end);
    void writeOutlines(const FontUse& use, PdfFace& face, size_t start, size_t end);

    const ReportDocument& m_document;
    PdfFaces& m_faces;
    PdfFile& m_file;
    PdfTextShaper m_shaper;
    std::vector<std::pair<ReportDrawItem, int>> m_pageCounts; // the item and its form's object
    QByteArray m_out;
    GraphicsState m_state;
    QHash<int, int> m_images;
    QHash<int, int> m_alphaStates;
    std::vector<Placed> m_placed;
};

// Writes a picture as the image object reserved for it, with a soft mask where it is translucent.
void WritePdfImage(PdfFile& file, int object, const QImage& source);

} // namespace despachos
