#pragma once

// A face as a PDF file embeds it: what its font descriptor says of it, and its program cut down by
// HarfBuzz's subsetter to the glyphs a document shows. Faces with TrueType outlines and faces with
// CFF outlines (OpenType) are both cut; the glyphs keep their numbers.

#include <QByteArray>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <vector>

namespace despachos {

class FontSubset {
public:
    enum class Outlines { None, TrueType, Cff };

    FontSubset() = default;
    explicit FontSubset(const QRawFont& font);

    // True for the font Qt draws a script with when no installed face covers it: no face file
    // behind it (it has no name, so QRawFont::familyName() must not be asked), every character
    // a box of its own.
    static bool isStandIn(const QRawFont& font);

    Outlines outlines() const { return m_outlines; }
    // False for faces without outlines to embed (bitmap or Type 1 faces) and for faces whose
    // licence forbids embedding them.
    bool canEmbed() const { return m_outlines != Outlines::None && m_embeddingAllowed; }

    int unitsPerEm() const { return m_unitsPerEm; }
    int glyphCount() const { return m_glyphCount; }
    // The face's bounding box, ascender and descender (negative below the baseline), in font units.
    QRect boundingBox() const { return m_box; }
    int ascender() const { return m_ascender; }
    int descender() const { return m_descender; }
    double italicAngle() const { return m_italicAngle; }
    // The face's PostScript name, or its family and style names without blanks.
    QString postScriptName() const { return m_postScriptName; }
    // Names the face's file: its family and PostScript names and the checksum of the whole file;
    // for a face without TrueType tables (a Type 1 face), its family and style names.
    QString identity() const { return m_identity; }
    // The face's own weight and slant, whatever style it was asked for in.
    bool isBold() const { return m_bold; }
    bool isItalic() const { return m_italic; }

    // A font program holding the given glyphs under their own numbers and glyph 0 with its shape,
    // the face's box for a missing character (every other glyph empty),
    // with the glyphs composite ones are built from, and without hinting: the instructions go
    // with the tables they refer to. Empty when the face cannot be embedded or cut.
    QByteArray subset(const std::vector<quint32>& glyphs) const;

private:
    QRawFont m_font;
    Outlines m_outlines = Outlines::None;
    bool m_embeddingAllowed = false;
    int m_unitsPerEm = 1000;
    int m_glyphCount = 0;
    QRect m_box;
    int m_ascender = 0;
    int m_descender = 0;
    double m_italicAngle = 0;
    QString m_postScriptName;
    QString m_identity;
    bool m_bold = false;
    bool m_italic = false;
};

} // namespace despachos
