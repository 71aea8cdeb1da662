#pragma once

// The glyphs of a report's texts as the PDF writer draws them: shaped by Qt (QTextLayout: the
// same glyphs, kerning, font fallback and line breaks as the preview and the printer), or, for
// plain Latin text in the report face, by the same HarfBuzz shaping directly (PlainShaper). Every
// glyph drawn is marked used in its face (PdfFaces) with the characters it stands for, so that
// the text reads back as it was: a character no face has gets a code of its own that draws the
// face's missing-character box. Qt draws a script no installed face covers with a stand-in font
// of boxes; its glyphs are drawn as the report face's missing-character box, the same way.
//
//     PdfTextShaper shaper(document, faces);
//     const PdfTextShaper::Shaped& shaped = shaper.shaped(item, document.text(item));
//     for (const PdfTextShaper::Line& line : shaped.lines) ... shaped.glyphs[line.first + i] ...

#include "printing/PlainShaper.h"
#include "printing/ReportDocument.h"

#include <QHash>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

class QTextLayout;
class QRawFont;
class QTextLine;

namespace despachos {

class PdfFaces;

class PdfTextShaper {
public:
    PdfTextShaper(const ReportDocument& document, PdfFaces& faces);
    ~PdfTextShaper();
    PdfTextShaper(const PdfTextShaper&) = delete;
    PdfTextShaper& operator=(const PdfTextShaper&) = delete;

    // A font of the document: its size (twips) and line metrics.
    struct FontUse {
        double size = 0;
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        bool bold = false;
        bool italic = false;
    };
    // A glyph of a shaped text, in twips. A style the face lacks is drawn by thickening or
    // slanting the regular one, as Qt does.
    struct Glyph {
        int face = 0;      // in PdfFaces
        quint32 glyph = 0; // the code in the face's subset
        float x = 0;       // from the line's start
        float y = 0;       // from the line's baseline
        float advance = 0;
        bool emboldened = false;
        bool slanted = false;
        bool standIn = false; // a box of Qt's stand-in font, drawn as the face's box an em wide
    };
    // Lines broken as QPainter::drawText breaks them: each starts on a whole unit after the
    // font's leading. A line's glyphs stand in the order they stand on the line.
    struct Line {
        double top = 0; // from the top of the block
        double width = 0;
        size_t first = 0; // in Shaped::glyphs
        size_t count = 0;
    };
    struct Shaped {
        std::vector<Line> lines;
        std::vector<Glyph> glyphs;
        double height = 0;
    };

    const FontUse& fontUse(int font);
    // The text of a text item in its font, broken into lines at its width where it wraps. Valid
    // until the next call.
    const Shaped& shaped(const ReportDrawItem& item, const QString& text);

private:
    // The report face of a font, shaping plain text without a layout.
    struct Plain {
        int face = -1;
        std::unique_ptr<PlainShaper> shaper;
        bool emboldened = false;
        bool slanted = false;
    };

    QTextLayout& layoutFor(int font);
    Plain& plainFor(int font, const FontUse& use);
    // The face a run of a layout in the font draws from, and the glyph it draws for the run's
    // glyph: the stand-in's glyphs are the report face's missing-character box.
    struct RunFace {
        int face = 0;
        bool standIn = false;
        quint32 glyph(quint32 runGlyph) const { return standIn ? 0 : runGlyph; }
    };
    RunFace runFace(const QRawFont& raw, int font);
    bool shapePlain(const ReportDrawItem& item, const QString& text, const FontUse& use, Shaped* shaped);
    Shaped shape(const ReportDrawItem& item, const QString& text, const FontUse& use, bool wrapped);
    void addGlyphs(QTextLayout& layout, const QTextLine& line, int length, int font,
                   std::vector<Glyph>& glyphs);
    void mapCharacters(QTextLayout& layout, int start, int length, double lineX, int font,
                       std::vector<Glyph>& glyphs, size_t first);
    bool mapInOrder(const QString& text, int start, int end, std::vector<Glyph>& glyphs, size_t first);
    void mapByLayout(QTextLayout& layout, int start, int end, double lineX, int font,
                     std::vector<Glyph>& glyphs, size_t first);
    void nameGlyph(Glyph& glyph, const QString& characters);

    const ReportDocument& m_document;
    PdfFaces& m_faces;
    std::deque<FontUse> m_uses;                   // by font of the document; references stay valid
    std::vector<QHash<QString, Shaped>> m_shaped; // by font and wrapping
    std::vector<std::unique_ptr<QTextLayout>> m_layouts;
    std::vector<Plain> m_plain;
    std::vector<PlainShaper::Glyph> m_plainGlyphs;
    Shaped m_scratch;
};

} // namespace despachos
