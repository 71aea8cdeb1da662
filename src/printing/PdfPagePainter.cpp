/*
 * Turns a page's draw items into a PDF content stream. content sets up a coordinate system in
 * twips with y growing down, then hands each item to add, which writes fills, lines, frames,
 * pictures and text. The graphics state already set (colours, line width, alpha, font and size) is
 * kept in m_state so that repeated operators are left out. Pictures, alpha states, page-count
 * forms and embedded fonts appear only as reserved object numbers, kept in m_images,
 * m_alphaStates, m_pageCounts and each PdfFace. Text is shaped by m_shaper, cut to its box and
 * page, and written run by run as strings of an embedded face or as filled outlines. WritePdfImage
 * writes one picture's image object.
 */
#include "printing/PdfPagePainter.h"

#include "printing/PdfFaces.h"
#include "printing/PdfFile.h"

#include <QImage>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace despachos {

using pdf::appendCode;
using pdf::appendColor;
using pdf::appendInt;
using pdf::appendReal;

PdfPagePainter::PdfPagePainter(const ReportDocument& document, PdfFaces& faces, PdfFile& file)
    : m_document(document), m_faces(faces), m_file(file), m_shaper(document, faces) {}

QByteArray PdfPagePainter::content(int page) {
    m_out.clear();
    // The state resets with each page, because one content stream's graphics state does not carry
    // into the next.
    m_state = GraphicsState();
    // One unit is one twip with y growing down the page, as the draw items have it.
    m_out.append("0.05 0 0 -0.05 0 ");
    // The matrix scales by 1/20, flips y and moves the origin to the top of the page: a page 16838
    // twips high gives 841.9 points.
    appendReal(m_out, m_document.pageSize().height() / double(pdf::TwipsPerPoint));
    // Butt caps and miter joins are set once per page.
    m_out.append(" cm 0 J 0 j\n");
    for (const ReportDrawItem& item : m_document.items(page))
        add(item);
    return m_out;
}

// A page-count form runs inside the coordinates of the page that draws it, so it sets no matrix of
// its own.
QByteArray PdfPagePainter::pageCountContent(const ReportDrawItem& item) {
    m_out.clear();
    m_state = GraphicsState();
    m_out.append("0 J 0 j\n");
    add(item);
    return m_out;
}

void PdfPagePainter::add(const ReportDrawItem& item) {
    const int alpha = qAlpha(item.color);
    // Items whose colour has zero alpha draw nothing and are skipped; pictures are drawn whatever
    // their colour's alpha.
    if (item.kind != ReportDrawItem::Picture && alpha == 0)
        return;
    switch (item.kind) {
    case ReportDrawItem::Fill:
        setAlpha(alpha);
        setFill(item.color);
        rect(item);
        m_out.append(" re f\n");
        break;
    case ReportDrawItem::Line:
        setAlpha(alpha);
        line(item);
        break;
    case ReportDrawItem::Frame:
        setAlpha(alpha);
        setPen(item);
        rect(item);
        m_out.append(" re S\n");
        break;
    case ReportDrawItem::Picture:
        picture(item);
        break;
    case ReportDrawItem::Text:
        // While the document is still being laid out, the page count is unknown, so the item is
        // drawn as a form whose content is filled in later.
        if ((item.flags & ReportDrawItem::PageCount) && !m_document.isComplete()) {
            pageCountLater(item);
            break;
        }
        setAlpha(alpha);
        text(item);
        break;
    }
}

void PdfPagePainter::line(const ReportDrawItem& item) {
    setPen(item);
    appendInt(m_out, item.x);
    m_out.append(' ');
    appendInt(m_out, item.y);
    m_out.append(" m ");
    // The sums are done in qint64 so that a far end near the int range does not overflow.
    appendInt(m_out, qint64(item.x) + item.width);
    m_out.append(' ');
    appendInt(m_out, qint64(item.y) + item.height);
    m_out.append(" l S\n");
}

// The pages written while the run goes on do not know their count yet: each draws the form
// that will show it, one form for each place and look the count is shown in.
void PdfPagePainter::pageCountLater(const ReportDrawItem& item) {
    // Two items share a form only when every field that changes how the count is drawn is the
    // same.
    const auto same = [&item](const std::pair<ReportDrawItem, int>& known) {
        const ReportDrawItem& a = known.first;
        return a.x == item.x && a.y == item.y && a.width == item.width && a.height == item.height &&
               a.font == item.font && a.alignment == item.alignment && a.color == item.color &&
               a.flags == item.flags;
    };
    auto found = std::find_if(m_pageCounts.begin(), m_pageCounts.end(), same);
    if (found == m_pageCounts.end()) {
        // The form's object number is reserved now and also serves as its resource name, /P
        // followed by the number.
        m_pageCounts.emplace_back(item, m_file.reserve());
        found = m_pageCounts.end() - 1;
    }
    m_out.append("/P");
    appendInt(m_out, found->second);
    m_out.append(" Do\n");
}

// These are the x, y, width and height operands of re, in twips; under the page's flipped matrix a
// positive height extends down.
void PdfPagePainter::rect(const ReportDrawItem& item) {
    appendInt(m_out, item.x);
    m_out.append(' ');
    appendInt(m_out, item.y);
    m_out.append(' ');
    appendInt(m_out, item.width);
    m_out.append(' ');
    appendInt(m_out, item.height);
}

void PdfPagePainter::setFill(QRgb color) {
    // The alpha bits are forced to opaque because transparency comes from the graphics state
    // (setAlpha); the comparison then treats colours that differ only in alpha as the same.
    color |= 0xFF000000;
    if (color == m_state.fill)
        return;
    m_state.fill = color;
    appendColor(m_out, color);
    m_out.append(" rg\n");
}

void PdfPagePainter::setPen(const ReportDrawItem& item) {
    const QRgb color = item.color | 0xFF000000;
    if (color != m_state.stroke) {
        m_state.stroke = color;
        appendColor(m_out, color);
        m_out.append(" RG\n");
    }
    // The pen width comes from the item's data, in twips, and is at least 1.
    const int width = std::max(1, int(item.data));
    if (width != m_state.lineWidth) {
        m_state.lineWidth = width;
        appendInt(m_out, width);
        m_out.append(" w\n");
    }
}

void PdfPagePainter::setAlpha(int alpha) {
    if (alpha == m_state.alpha)
        return;
    m_state.alpha = alpha;
    auto found = m_alphaStates.find(alpha);
    // There is one ExtGState object per alpha value, reserved on first use and named /A followed
    // by its number.
    if (found == m_alphaStates.end())
        found = m_alphaStates.insert(alpha, m_file.reserve());
    m_out.append("/A");
    appendInt(m_out, found.value());
    m_out.append(" gs\n");
}

void PdfPagePainter::picture(const ReportDrawItem& item) {
    const QImage& image = m_document.image(int(item.data));
    if (image.isNull() || item.width <= 0 || item.height <= 0)
        return;
    // The image keeps its aspect ratio inside the box and is anchored at the box's top-left
    // corner.
    const QSize size = image.size().scaled(item.width, item.height, Qt::KeepAspectRatio);
    if (size.isEmpty())
        return;
    auto found = m_images.find(int(item.data));
    if (found == m_images.end())
        found = m_images.insert(int(item.data), m_file.reserve());
    // The image's unit square is scaled to the fitted size and flipped, so its top row lands at
    // item.y on the y-down page; q and Q confine this matrix to the image.
    m_out.append("q ");
    appendInt(m_out, size.width());
    m_out.append(" 0 0 ");
    appendInt(m_out, -size.height());
    m_out.append(' ');
    appendInt(m_out, item.x);
    m_out.append(' ');
    appendInt(m_out, qint64(item.y) + size.height());
    m_out.append(" cm /I");
    appendInt(m_out, found.value());
    m_out.append(" Do Q\n");
}

void PdfPagePainter::text(const ReportDrawItem& item) {
    const QString text = m_document.text(item);
    if (text.isEmpty() || item.font >= m_document.fontCount())
        return;
    const FontUse& use = m_shaper.fontUse(item.font);
    const PdfTextShaper::Shaped& shaped = m_shaper.shaped(item, text);
    const Qt::Alignment alignment = Qt::Alignment(item.alignment);
    // Vertical alignment moves the whole block by the box height minus the shaped height; top
    // alignment adds nothing.
    double top = item.y;
    if (alignment & Qt::AlignBottom)
        top += item.height - shaped.height;
    else if (alignment & Qt::AlignVCenter)
        top += (item.height - shaped.height) / 2;

    // Text wider or taller than its control is cut at the control's edge: the drawing by a
    // clipping path, the text itself by leaving out the glyphs that stand wholly outside the
    // control or past the paper's edge, so that text taken from the file stays on the page.
    const QRectF box(item.x, item.y, item.width, item.height);
    const QRectF page(QPointF(0, 0), QSizeF(m_document.pageSize()));
    const QRectF shown = box.intersected(page);
    bool clipped = false;
    const bool wrapped = item.flags & ReportDrawItem::WordWrap;
    m_placed.clear();
    for (size_t index = 0; index < shaped.lines.size(); ++index) {
        const PdfTextShaper::Line& line = shaped.lines[index];
        const double lineTop = top + line.top;
        const double lineBottom = lineTop + use.ascent + use.descent;
        // Lines wholly outside the box, as cut by the page, are skipped.
        if (line.count == 0 || lineTop >= shown.bottom() || lineBottom <= shown.top())
            continue;
        // A wrapped box shows the lines it holds whole (WholeLines), its first line at least.
        if (wrapped && index > 0 && (lineTop < box.top() - 0.5 || lineBottom > box.bottom() + 0.5))
            continue;
        // Any line or glyph that reaches past the box calls for a clipping path in writePlaced.
        clipped = clipped || lineTop < box.top() || lineBottom > box.bottom();
        double left = item.x;
        if (alignment & Qt::AlignRight)
            left += item.width - line.width;
        else if (alignment & Qt::AlignHCenter)
            left += (item.width - line.width) / 2;
        const double baseline = lineTop + use.ascent;
        for (size_t i = line.first; i < line.first + line.count; ++i) {
            const PdfTextShaper::Glyph& glyph = shaped.glyphs[i];
            const double x = left + glyph.x;
            const double right = x + glyph.advance;
            // A glyph is left out when it lies wholly outside the shown area, or when it spills
            // more than half a twip past the paper's left or right edge.
            if (x >= shown.right() || right <= shown.left() || right > page.right() + 0.5 || x < -0.5)
                continue;
            clipped = clipped || x < box.left() || right > box.right();
            // m_placed points into the shaped glyphs and is written out before this call returns.
            m_placed.push_back({&glyph, x, baseline + glyph.y});
        }
    }
    if (!m_placed.empty())
        writePlaced(item, use, clipped);
}

// The placed glyphs of a text item, cut at the item's edges when they overflow it: one
// string for each stretch of one face on one baseline, with the adjustments (kerning) where
// a glyph does not stand at the end of the one before.
void PdfPagePainter::writePlaced(const ReportDrawItem& item, const FontUse& use, bool clipped) {
    // Q undoes everything set after q, the fill colour included, so the state saved here is
    // restored along with it.
    const GraphicsState saved = m_state;
    if (clipped) {
        m_out.append("q ");
        rect(item);
        m_out.append(" re W n\n");
    }
    setFill(item.color);
    for (size_t start = 0; start < m_placed.size();) {
        const PdfTextShaper::Glyph& first = *m_placed[start].glyph;
        size_t end = start + 1;
        // A run ends where the face, baseline, emboldening or slant changes, because each of these
        // needs its own text object or drawing.
        while (end < m_placed.size() && m_placed[end].glyph->face == first.face &&
               m_placed[end].y == m_placed[start].y && m_placed[end].glyph->emboldened == first.emboldened &&
               m_placed[end].glyph->slanted == first.slanted)
            ++end;
        PdfFace& face = m_faces.face(first.face);
        // The face's Type 0 font number is reserved when its first string is written, and writeTo
        // fills it at the end.
        if (face.embedded && face.object == 0)
            face.object = m_file.reserve();
        if (face.embedded)
            writeString(item, use, face, start, end);
        else
            writeOutlines(use, face, start, end);
        start = end;
    }
    if (clipped) {
        m_out.append("Q\n");
        m_state = saved;
    }
}

void PdfPagePainter::writeString(const ReportDrawItem& item, const FontUse& use, PdfFace& face, size_t start,
                                 size_t end) {
    const PdfTextShaper::Glyph& first = *m_placed[start].glyph;
    const int faceIndex = first.face;
    // Text render mode 2 fills and strokes, so a stroke of size/30 widens each glyph by size/60 on
    // every side.
    if (first.emboldened) {
        // Filled and stroked with the text's colour, a little wider all round.
        m_out.append("q ");
        appendColor(m_out, item.color);
        m_out.append(" RG ");
        appendReal(m_out, use.size / 30);
        m_out.append(" w 2 Tr\n");
    }
    // An emboldened run always sets its font inside q, because Q will undo it; m_state.face is
    // reset afterwards to force a new Tf.
    if (faceIndex != m_state.face || use.size != m_state.size || first.emboldened) {
        m_state.face = faceIndex;
        m_state.size = use.size;
        m_out.append('/');
        m_out.append(face.name);
        m_out.append(' ');
        appendReal(m_out, use.size);
        m_out.append(" Tf\n");
    }
    // The text matrix flips y back so that glyphs stand upright on the y-down page; slanted runs
    // add a shear of 0.2 times the height.
    m_out.append(first.slanted ? "BT 1 0 0.2 -1 " : "BT 1 0 0 -1 ");
    appendReal(m_out, m_placed[start].x);
    m_out.append(' ');
    appendReal(m_out, m_placed[start].y);
    m_out.append(" Tm [(");
    double pen = m_placed[start].x;
    for (size_t i = start; i < end; ++i) {
        const Placed& placed = m_placed[i];
        // pen tracks where the viewer will place the next glyph from the advances; drifts of a
        // quarter twip or less are ignored.
        const double drift = placed.x - pen;
        if (i > start && std::abs(drift) > 0.25) {
            // A positive adjustment moves the next glyph back.
            m_out.append(") ");
            // The adjustment is in thousandths of an em, and a positive one moves the next glyph
            // left: at size 200 twips, a glyph 5 twips past the pen gives -25.
            appendReal(m_out, -drift * 1000 / use.size);
            m_out.append(" (");
            pen = placed.x;
        }
        // Each glyph is written as its two-byte code, as the face's Identity-H encoding reads it.
        appendCode(m_out, quint16(placed.glyph->glyph));
        pen += placed.glyph->advance;
    }
    m_out.append(")] TJ ET\n");
    if (first.emboldened) {
        m_out.append("Q\n");
        m_state.face = -1;
    }
}

// Glyphs of a face that cannot be embedded, drawn as the shapes they are.
void PdfPagePainter::writeOutlines(const FontUse& use, PdfFace& face, size_t start, size_t end) {
    // The raw font is at one em per pixel, so its paths are in font units and are scaled by
    // size/unitsPerEm.
    const double scale = use.size / face.program.unitsPerEm();
    for (size_t i = start; i < end; ++i) {
        const Placed& placed = m_placed[i];
        // Missing-character codes past the glyphs draw glyph 0.
        const QPainterPath path = face.raw.pathForGlyph(face.glyphOf(placed.glyph->glyph));
        const double slant = placed.glyph->slanted ? 0.2 : 0;
        const auto point = [&](const QPainterPath::Element& element) {
            // Qt's paths, like the page, have y growing down, so a point above the baseline has a
            // negative y and the slant moves it right.
            appendReal(m_out, placed.x + (element.x - slant * element.y) * scale);
            m_out.append(' ');
            appendReal(m_out, placed.y + element.y * scale);
            m_out.append(' ');
        };
        for (int e = 0; e < path.elementCount(); ++e) {
            const QPainterPath::Element& element = path.elementAt(e);
            point(element);
            if (element.isMoveTo()) {
                m_out.append("m\n");
            } else if (element.isLineTo()) {
                m_out.append("l\n");
            } else if (element.isCurveTo() && e + 2 < path.elementCount()) {
                point(path.elementAt(e + 1));
                point(path.elementAt(e + 2));
                m_out.append("c\n");
                e += 2;
            }
        }
        // Each glyph is filled with the nonzero rule in the fill colour that writePlaced set.
        if (path.elementCount() > 0)
            m_out.append("f\n");
    }
}

void WritePdfImage(PdfFile& file, int object, const QImage& source) {
    // Converting to RGB888 or RGBA8888 gives R, G, B (and A) bytes in that order on every
    // platform.
    const QImage image =
        source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int width = image.width();
    const int height = image.height();
    QByteArray rgb;
    QByteArray alpha;
    rgb.reserve(qsizetype(width) * height * 3);
    bool translucent = false;
    for (int y = 0; y < height; ++y) {
        const uchar* line = image.constScanLine(y);
        if (!image.hasAlphaChannel()) {
            // Only width*3 bytes are taken from each row, which leaves out any scanline padding.
            rgb.append(reinterpret_cast<const char*>(line), qsizetype(width) * 3);
            continue;
        }
        for (qsizetype x = 0; x < width; ++x) {
            const uchar* pixel = line + x * 4;
            rgb.append(reinterpret_cast<const char*>(pixel), 3);
            alpha.append(char(pixel[3]));
            translucent = translucent || pixel[3] != 255;
        }
    }
    QByteArray size(" /Width ");
    appendInt(size, width);
    size.append(" /Height ");
    appendInt(size, height);
    QByteArray entries =
        "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    // The alpha plane becomes a soft mask only when some pixel is not fully opaque; an opaque
    // image carries none.
    if (translucent) {
        const int mask = file.reserve();
        file.stream(mask,
                    "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                    alpha);
        entries += " /SMask " + pdf::ref(mask);
    }
    // The colour stream, like the mask, goes through stream's default compression.
    file.stream(object, entries, rgb);
}

} // namespace despachos
