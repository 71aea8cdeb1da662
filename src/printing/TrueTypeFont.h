#pragma once

// The tables of a TrueType-outline face, read through QRawFont, and subsets of it for embedding
// in a PDF file: only the glyphs a document shows, renumbered from 0 in the order given.

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <vector>

namespace despachos {

class TrueTypeFont {
public:
    TrueTypeFont() = default;
    // Faces without glyf outlines (CFF, bitmap) or with damaged tables read as not valid.
    explicit TrueTypeFont(const QRawFont& font);

    bool isValid() const { return m_valid; }
    int unitsPerEm() const { return m_unitsPerEm; }
    int glyphCount() const { return m_glyphCount; }
    // Design advance of a glyph, in font units.
    int advance(quint32 glyph) const;
    // The adjustment between two glyphs (font units, negative when they close up), as text
    // shaping applies it: from the pair positioning of the face's 'kern' feature, or from its
    // classic kerning table when it has no such feature; 0 for faces with neither. Pairs asked
    // for are remembered, so one font is not for several threads at once.
    int kerning(quint32 left, quint32 right) const;
    // The face's bounding box, ascender and descender (negative below the baseline), in font units.
    QRect boundingBox() const { return m_box; }
    int ascender() const { return m_ascender; }
    int descender() const { return m_descender; }
    double italicAngle() const { return m_italicAngle; }
    // The face's PostScript name, or its family name without blanks.
    QString postScriptName() const { return m_postScriptName; }

    // A font file with the given glyphs (original numbers) as glyphs 0, 1, 2 ..., followed by
    // the glyphs that composite ones among them are built from. glyphs[0] should be 0, the
    // shape shown for a missing character. Glyph numbers past the face's count give empty glyphs.
    QByteArray subset(const std::vector<quint16>& glyphs) const;

private:
    // A glyph's outline bytes in the glyf table; empty for a blank glyph.
    QByteArray glyphData(quint32 glyph) const;

    bool m_valid = false;
    int m_unitsPerEm = 1000;
    int m_glyphCount = 0;
    int m_metricCount = 0;
    bool m_longOffsets = false;
    QRect m_box;
    int m_ascender = 0;
    int m_descender = 0;
    double m_italicAngle = 0;
    QString m_postScriptName;
    QHash<quint32, qint16> m_kerning; // classic table: (left << 16 | right) -> adjustment
    // Pair positioning: the GPOS table and, for each lookup of its 'kern' feature in order, the
    // offsets of its pair adjustment subtables.
    QByteArray m_gpos;
    std::vector<std::vector<qsizetype>> m_pairLookups;
    mutable QHash<quint32, qint16> m_pairsSeen;
    QByteArray m_head, m_hhea, m_maxp, m_hmtx, m_loca, m_glyf;
};

} // namespace despachos
